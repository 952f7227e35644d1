#pragma once
// The record types of a BIFF8 workbook and the end-of-chain mark of the
// compound file that holds it, as the .XLS reader and writer both use them.
#include <cstdint>

namespace xbiff {

constexpr uint16_t kBOF = 0x0809;
constexpr uint16_t kEOF = 0x000A;
constexpr uint16_t kContinue = 0x003C;
constexpr uint16_t kXF = 0x00E0;
constexpr uint16_t kSST = 0x00FC;
constexpr uint16_t kBoundSheet = 0x0085;
constexpr uint16_t kNumber = 0x0203;
constexpr uint16_t kLabelSST = 0x00FD;
constexpr uint16_t kBlank = 0x0201;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;

}  // namespace xbiff
