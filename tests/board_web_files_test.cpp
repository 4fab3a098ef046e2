// board_web_files_test.cpp -- which copy of a browser build's file the board
// sends: the brotli or gzip copy a browser takes, or the file itself.
#include <gtest/gtest.h>

#include "board/web_files.h"

// Codings are compared as whole words in any letter case, so "xbr" and "brotli" do not count as
// "br". A weight of zero refuses a coding, however many decimals it has, while 0.001 still takes
// it. "*" stands for codings the header does not name: in "gzip;q=0, *" gzip stays refused and br
// is taken.
TEST(BoardWebFiles, AcceptEncodingIsReadAsBrowsersSendIt) {
    const struct {
        const char* header;
        const char* coding;
        bool taken;
    } cases[] = {
        {"gzip, deflate, br", "br", true},
        {"gzip, deflate, br", "gzip", true},
        {"gzip, deflate", "br", false},
        {"", "gzip", false},
        {"BR", "br", true},
        {" br ;q=0.8 , gzip", "br", true},
        {"br;q=0", "br", false},
        {"br;q=0.000, gzip", "br", false},
        {"br;q=0.001", "br", true},
        {"*", "br", true},
        {"gzip;q=0, *", "gzip", false},
        {"gzip;q=0, *", "br", true},
        {"xbr, brotli", "br", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AcceptsEncoding(c.header, c.coding), c.taken) << '"' << c.header << "\" for " << c.coding;
}

TEST(BoardWebFiles, TheSmallestCopyTheBrowserTakes) {
    // Short marker texts stand in for real compressed data, so the body alone tells which copy was
    // chosen. An empty copy means there is none of that kind.
    WebFile both;
    both.bytes = "plain";
    both.brotli = "BR";
    both.gzip = "GZ";
    WebFile gzipOnly = both;
    gzipOnly.brotli.clear();
    WebFile none = both;
    none.brotli.clear();
    none.gzip.clear();
    const struct {
        const WebFile* file;
        const char* acceptEncoding;
        const char* body;
        const char* encoding;
    } cases[] = {
        {&both, "gzip, deflate, br", "BR", "br"},
        {&both, "gzip, deflate", "GZ", "gzip"},
        {&both, "identity", "plain", ""},
        {&both, "", "plain", ""},
        {&gzipOnly, "gzip, br", "GZ", "gzip"},
        {&none, "gzip, br", "plain", ""},
    };
    for (const auto& c : cases) {
        // Starts as a word no row expects, so the test fails if the function leaves it untouched.
        // For the plain file it has to be set to an empty string.
        const char* encoding = "unset";
        EXPECT_EQ(WebFileBody(*c.file, c.acceptEncoding, encoding), c.body) << c.acceptEncoding;
        EXPECT_STREQ(encoding, c.encoding) << c.acceptEncoding;
    }
}
