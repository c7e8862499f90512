#pragma once

#include <string>
#include <string_view>

// Image bytes (literals, paths, extension types) as the contents of a JSON
// string or an XML attribute value. Valid UTF-8 passes through; a byte that
// is not part of a valid UTF-8 sequence stands for the code point of the
// same value (as in Latin-1), so every image yields a well-formed document.

// Quotation mark, reverse solidus and control characters escaped.
std::string json_escaped(std::string_view bytes);

// &, <, >, " as entities; tab, line feed and carriage return as character
// references; the other control characters, which XML 1.0 cannot carry,
// as U+FFFD.
std::string xml_escaped(std::string_view bytes);
