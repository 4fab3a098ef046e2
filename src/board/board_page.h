// board_page.h -- the board as an HTML page: a table of the verified runs,
// best first, each with a link to download its replay (zorvatto --replay FILE
// plays it) and, where the board serves the browser version, one to watch it.
// Every text from a player is escaped.
#pragma once
#include <string>
#include <vector>

#include "board/run_store.h"

// `text` safe inside HTML text and attribute values.
std::string EscapeHtml(const std::string& text);
// The whole page; `firstRank` is the rank of runs[0]. With `watchable`, each run
// also has a Watch link that plays it in the browser version (/play/?run=ID).
// `page` (from 1) of `pageCount` pages: links to the pages either side.
std::string BoardPage(const std::vector<RunRecord>& runs, int firstRank, int64_t verifiedCount, bool watchable,
                      int page = 1, int pageCount = 1);
// A player's page: their best runs and their latest.
std::string PlayerPage(const std::string& name, const std::vector<RunRecord>& best,
                       const std::vector<RunRecord>& latest, bool watchable);
// 5050160 -> "5,050,160".
std::string GroupedNumber(uint64_t value);
// `text` safe in a URL's path: anything but letters, digits and -._~ as %XX.
std::string PathEncoded(const std::string& text);
// How a verified game ended, in the page's words: "game over", "cleared" ...
const char* EndingWords(const std::string& ending);
// Seconds since 1970 as UTC text in a strftime `format`.
std::string UtcText(int64_t seconds, const char* format);
// "2026-12-15 20:42" (UTC), as the page shows dates.
std::string BoardDate(int64_t seconds);
