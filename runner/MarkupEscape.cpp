/*
 * Turns raw image bytes into text that can stand inside a JSON string or an XML attribute value.
 * Both public functions run the same walk: forEachCharacter decodes one character at a time with
 * decodeUtf8 and hands its code point and source bytes to a lambda that picks the escape. An empty
 * source marks a byte that was not valid UTF-8; the lambda then encodes its value afresh with
 * appendUtf8 instead of copying it. No state outlives a call.
 */
#include "MarkupEscape.h"

#include <cstdint>
#include <cstdio>

namespace {

constexpr uint32_t Replacement = 0xFFFD;

// Decodes the UTF-8 sequence at text[i]; returns its length, or 0 when the
// byte there does not start a valid (shortest-form, non-surrogate) sequence.
size_t decodeUtf8(std::string_view text, size_t i, uint32_t &codePoint)
{
    const auto byte = [&](size_t k) { return uint8_t(text[k]); };
    const uint8_t lead = byte(i);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    size_t length;
    uint8_t low = 0x80, high = 0xBF; // range of the second byte
    // Lead bytes 0xC0 and 0xC1 are left out because they could only encode values below 0x80,
    // which have a one-byte form.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        // These limits on the second byte keep out the longer-than-needed forms and the
        // surrogates: E0 A0 80 is U+0800, the first value that needs three bytes, and ED 9F BF is
        // U+D7FF, the last before the surrogates.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        // F4 8F BF BF is U+10FFFF, the last code point there is.
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid. As i is below the size, the
    // subtraction cannot wrap.
    if (text.size() - i < length)
        return 0;
    for (size_t k = 1; k < length; ++k) {
        const uint8_t next = byte(i + k);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
            return 0;
        // Each further byte adds six bits: for C3 A9 the lead leaves 0x03, and 0x03 << 6 | 0x29
        // gives 0xE9.
        codePoint = codePoint << 6 | (next & 0x3F);
    }
    return length;
}

void appendUtf8(std::string &out, uint32_t codePoint)
{
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | codePoint >> 6);
        out += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += char(0xE0 | codePoint >> 12);
        out += char(0x80 | (codePoint >> 6 & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xF0 | codePoint >> 18);
        out += char(0x80 | (codePoint >> 12 & 0x3F));
        out += char(0x80 | (codePoint >> 6 & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
}

// Calls emit(codePoint, bytes) for each character of the text; invalid
// bytes come as their own value with no source bytes to copy.
template <typename Emit>
void forEachCharacter(std::string_view text, Emit emit)
{
    for (size_t i = 0; i < text.size();) {
        uint32_t codePoint = 0;
        size_t length = decodeUtf8(text, i, codePoint);
        if (length == 0) {
            // Just the one byte is consumed, so the bytes after a broken lead are decoded again on
            // their own. The value is at least 0x80 here, since lower bytes always decode.
            emit(uint32_t(uint8_t(text[i])), std::string_view());
            ++i;
        } else {
            emit(codePoint, text.substr(i, length));
            i += length;
        }
    }
}

} // namespace

std::string json_escaped(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    forEachCharacter(bytes, [&](uint32_t c, std::string_view source) {
        switch (c) {
        case '"': out += "\\\""; return;
        case '\\': out += "\\\\"; return;
        case '\b': out += "\\b"; return;
        case '\f': out += "\\f"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        default: break;
        }
        if (c < 0x20) {
            char escape[7];
            std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(c));
            out += escape;
        } else if (source.empty()) {
            // A stray 0xFF, for example, becomes U+00FF and is written as C3 BF.
            appendUtf8(out, c);
        } else {
            out += source;
        }
    });
    return out;
}

std::string xml_escaped(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    forEachCharacter(bytes, [&](uint32_t c, std::string_view source) {
        switch (c) {
        case '&': out += "&amp;"; return;
        case '<': out += "&lt;"; return;
        case '>': out += "&gt;"; return;
        case '"': out += "&quot;"; return;
        case '\t': out += "&#9;"; return;
        case '\n': out += "&#10;"; return;
        case '\r': out += "&#13;"; return;
        default: break;
        }
        // U+FFFE and U+FFFF are valid in UTF-8 but are not XML 1.0 characters, so they are
        // replaced like the control characters.
        if (c < 0x20 || c == 0xFFFE || c == 0xFFFF)
            appendUtf8(out, Replacement);
        else if (source.empty())
            appendUtf8(out, c);
        else
            out += source;
    });
    return out;
}
