// multipart.h -- reading an upload sent as multipart/form-data (what browsers,
// curl -F and zorvatto-submit send): its fields by name. Strict and bounded,
// so it can be fuzzed on its own.
#pragma once
#include <map>
#include <string>

constexpr int kMaxFormFields = 8;

// The fields of `body` by name, given the request's Content-Type. False with
// `error` when it is no such form: no boundary, no closing delimiter, a part
// without a name, a name twice, more than kMaxFormFields parts.
bool ParseFormData(const std::string& contentType, const std::string& body, std::map<std::string, std::string>& fields,
                   std::string& error);
