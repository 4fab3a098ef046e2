// multipart.cpp -- parts between "--BOUNDARY" lines, each with headers, of which
// only Content-Disposition's name counts.
#include "board/multipart.h"

#include <vector>

#include "board/header_text.h"

namespace {

// "form-data; name=\"replay\"; filename=\"a;b.am\"" -> its parameters, names in
// lower case, quotes taken off (a quoted ';' stays in its value).
std::vector<std::pair<std::string, std::string>> Parameters(const std::string& value) {
    std::vector<std::pair<std::string, std::string>> out;
    std::vector<std::string> items(1);
    bool quoted = false;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // Inside quotes a backslash makes the next character literal, so \" adds a quote to the
        // value and does not end it.
        if (quoted && c == '\\' && i + 1 < value.size()) {
            items.back() += value[++i];
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ';' && !quoted) {
            items.emplace_back();
        } else {
            items.back() += c;
        }
    }
    for (const std::string& item : items) {
        // Split at the first '=', so "boundary=a=b" gives the value "a=b". An item without '=',
        // such as the leading "form-data", is no parameter. The quotes are already gone by now, so
        // blanks at the ends of a quoted value are trimmed as well.
        const size_t equals = item.find('=');
        if (equals == std::string::npos) continue;
        out.emplace_back(Lowered(Trimmed(item.substr(0, equals))), Trimmed(item.substr(equals + 1)));
    }
    return out;
}

// The first of repeated parameters counts; a missing one and an empty one both give "".
std::string Parameter(const std::string& value, const std::string& name) {
    for (const auto& [key, text] : Parameters(value))
        if (key == name) return text;
    return "";
}

// The name in a part's Content-Disposition header, "" when it has none.
std::string PartName(const std::string& headers) {
    size_t start = 0;
    while (start < headers.size()) {
        size_t end = headers.find("\r\n", start);
        if (end == std::string::npos) end = headers.size();
        const std::string line = headers.substr(start, end - start);
        const size_t colon = line.find(':');
        if (colon != std::string::npos && Lowered(Trimmed(line.substr(0, colon))) == "content-disposition") {
            const std::string value = line.substr(colon + 1);
            // The first Content-Disposition line decides: of another type than form-data, it
            // leaves the part without a name, and ParseFormData then refuses the form.
            if (Lowered(Trimmed(value.substr(0, value.find(';')))) != "form-data") return "";
            return Parameter(value, "name");
        }
        start = end + 2;
    }
    return "";
}

}  // namespace

bool ParseFormData(const std::string& contentType, const std::string& body, std::map<std::string, std::string>& fields,
                   std::string& error) {
    fields.clear();
    // Set in advance, so that each return of false below carries it; success clears it at the end.
    // After a failure `fields` may hold the parts read so far.
    error = "send a multipart form with the fields replay (the file), name and version";
    if (Lowered(Trimmed(contentType.substr(0, contentType.find(';')))) != "multipart/form-data") return false;
    const std::string boundary = Parameter(contentType, "boundary");
    if (boundary.empty() || boundary.size() > 70) return false;
    const std::string delimiter = "--" + boundary;
    size_t at = body.compare(0, delimiter.size(), delimiter) == 0 ? 0 : body.find("\r\n" + delimiter);
    if (at == std::string::npos) return false;
    size_t pos = at == 0 ? delimiter.size() : at + 2 + delimiter.size();
    for (;;) {
        // From here on `pos` stands just behind a delimiter: "--" ends the form, a line break
        // starts another part.
        if (body.compare(pos, 2, "--") == 0) break;  // the closing delimiter
        while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\t')) ++pos;
        if (body.compare(pos, 2, "\r\n") != 0) return false;
        pos += 2;
        size_t contentStart;
        std::string headers;
        // A blank line right away means a part without headers. It gets no name and is refused
        // below.
        if (body.compare(pos, 2, "\r\n") == 0) {
            contentStart = pos + 2;
        } else {
            const size_t headerEnd = body.find("\r\n\r\n", pos);
            if (headerEnd == std::string::npos) return false;
            headers = body.substr(pos, headerEnd - pos);
            contentStart = headerEnd + 4;
        }
        // The line break before a delimiter belongs to the delimiter: with the boundary X,
        // "abc\r\n--X" holds the content "abc". A part that no delimiter follows is cut short, and
        // the form is refused.
        const size_t next = body.find("\r\n" + delimiter, contentStart);
        if (next == std::string::npos) return false;
        const std::string name = PartName(headers);
        // A part without a name, a repeated name or one field more than kMaxFormFields refuses the
        // whole form, so no field silently replaces another.
        if (name.empty() || fields.count(name) || static_cast<int>(fields.size()) >= kMaxFormFields) return false;
        fields[name] = body.substr(contentStart, next - contentStart);
        // Past the line break (2 bytes) and the delimiter, where the loop expects to start.
        pos = next + 2 + delimiter.size();
    }
    // A form that closes at once, with no part in it, is refused too.
    if (fields.empty()) return false;
    error.clear();
    return true;
}
