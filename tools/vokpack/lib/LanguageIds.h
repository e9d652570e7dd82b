// Windows language numbers (LANGID) for the language of a translation, named by a short
// tag ("de", "pt-BR") or written as a number ("0x0407").
#pragma once

#include <optional>
#include <string>

namespace vokpack {

constexpr uint16_t kLanguageEnglishUs = 0x0409;

std::optional<uint16_t> languageIdOf(const std::string& tag);

}  // namespace vokpack
