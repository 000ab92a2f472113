#pragma once
// The page of the vendor's web site that a setup opens when it is done.
#include "framework/String.h"
#include "framework/TextPieces.h"

// The query of the web shortcut: on its first line that begins with
// "URL=http://", the text from the first "?" to the end of the line. Empty
// when the file cannot be read, has no such line, or that line has no "?".
// Lines are read in pieces of at most 259 bytes.
CString ReadHomePageQuery(const char* path);
// The same from a text already opened.
CString ReadHomePageQuery(CTextPieces& shortcut);

// "/tspro/installed.asp" after an upgrade or without a query, otherwise
// "/tspro/InstScript.asp" with the query, on the vendor's site. The query
// comes from a file, so whatever could end the address or split a command
// line (blanks, quotes, control and non-ASCII bytes) is percent-encoded.
CString GetClosingPageAddress(bool upgrade, const CString& query);
