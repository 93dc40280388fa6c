// Names that runhaven compares without letter case, as Windows does: members (destinations),
// ports, policies, and the keywords of the protocols it speaks. ASCII letters only: names in
// other code page letters compare as they are written.
#pragma once

#include <string>

namespace jobmanager {

std::string Lower(const std::string& text);
bool SameName(const std::string& a, const std::string& b);

}  // namespace jobmanager
