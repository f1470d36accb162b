// BareParse.h - the peer of an import: a NEZ file read whole and every line
// split into its number, three numbers (std::from_chars) and its code,
// nothing else.
#pragma once

#include <filesystem>

namespace benchsurvey {

// Parses the NEZ file at path as above; its results are kept from the
// optimiser.
void bareParseNez(const std::filesystem::path& path);

} // namespace benchsurvey
