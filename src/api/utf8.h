/// \file
/// UTF-8 validity of text, for the writers of JSON and of messages: a name
/// line of a catalogue may hold any bytes (Latin-1, say), and what is
/// written out must be valid UTF-8 whatever came in.
#pragma once

#include <cstddef>
#include <string_view>

namespace satastro {

/// The length of the valid UTF-8 sequence at a place of a text.
///
/// Given:
///  - s: the text; at: the place, at < s.size().
///
/// Returned:
///  - 1 to 4, the bytes of the well-formed sequence that starts at s[at]
///    (1 for an ASCII byte); 0 where the bytes there are not one: a stray
///    continuation byte, an overlong form, a surrogate, a code point past
///    U+10FFFF, or a sequence cut by the end of the text.
std::size_t utf8_sequence_length(std::string_view s, std::size_t at);

}  // namespace satastro
