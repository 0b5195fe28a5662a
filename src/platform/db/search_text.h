#pragma once
// What a search box hands to the database: its text as a LIKE pattern, bounded in
// length, and the message when the engine cannot run the look-up.
#include "db/database.h"

#include <QString>

namespace zq {

// Characters of a search box's text that a look-up uses: more than any code, name,
// telephone number or barcode a shop holds, far below the engine's pattern limit
// (a text pasted by mistake, thousands of characters long, would otherwise make the
// engine refuse the look-up).
constexpr int kLongestSearchText = 100;

// The part of a search box's text that a look-up uses: its first kLongestSearchText characters.
QString BoundedSearchText(const QString& text);

// The text (at most kLongestSearchText characters of it) with its own "%", "_" and
// "\" escaped, so LIKE ... ESCAPE '\' takes it literally (a prefix search adds its
// "%" after it).
QString LikeLiteral(const QString& text);

// The pattern of a contains-search through LIKE ... ESCAPE '\': "%" + text + "%"
// with the text's own "%", "_" and "\" taken literally.
QString LikeContainsPattern(const QString& text);

// The message for the staff when the engine could not run a look-up.
QString LookUpFailureText(const DbError& error);

// Runs a look-up; an engine error in it comes out with LookUpFailureText.
template <class Work>
auto RunLookUp(Work&& work) -> decltype(work())
{
    try {
        return work();
    } catch (const DbError& e) {
        throw DbError(LookUpFailureText(e), e.code());
    }
}

}  // namespace zq
