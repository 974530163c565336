#pragma once
// What the launcher's start-up and its master-server requests share: the quitting message box, the text
// handling of addresses and answers, and the md5 that the version lists give files. Main thread only.

#include "engine/object.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace garrison {

class SceneObject;

namespace launch {

// A box titled with the localized "warnTitle" and the localized `textKey` (its "{0}" filled with `argument`
// when given), whose closing quits the application with the start-up's failure status. Null when the box template
// is missing.
Handle<SceneObject> ShowQuittingBox(const std::string& textKey, const std::optional<std::string>& argument = {});

// Every byte but the unreserved ones (letters, digits, "-", ".", "_", "~") and those in `kept` as %XX: with
// nothing kept for a query value, with "/" kept for a path.
std::string PercentEscaped(std::string_view text, std::string_view kept = {});

// The escapes of a regular expression read as the characters they stand for: \\ \" \/ and any other
// punctuation as itself, \n \r \t \f \v \a \e \b, \uXXXX (UTF-8 out, surrogate pairs joined), \xXX, \0oo octal
// and \cX. Throws std::invalid_argument at an unknown escape of a letter or digit, or a cut one.
std::string RegexUnescape(std::string_view text);

// JSON text with the control characters inside its strings written as escapes: unescaping the master's answers
// turns an escaped line break of a notice into a raw one, which a JSON string may not hold.
std::string ControlsEscapedInStrings(std::string_view json);

// 32 lower-case hex digits of the MD5 of `bytes`, as the version lists write them.
std::string Md5Of(std::span<const uint8_t> bytes);

// `text` without leading and trailing white space.
std::string Trimmed(std::string_view text);

// A 32-bit signed integer with white space around it allowed and an optional sign; nothing otherwise.
std::optional<int32_t> ParseInt32(std::string_view text);

} // namespace launch

} // namespace garrison
