// The receiver's part of the link check: what a chosen receiver refuses.
// Internal to the timing model; LinkCheck.h is the interface.
#pragma once

#include "LinkCheck.h"

#include <vector>

namespace qiv {

// Adds the rx- findings of `in.receiver` (not null) to `found`, each with
// the receiver's name ("receiver"), the value judged and the limit. The lane
// count, the data rate, the data type and the clock mode are always judged;
// the sizes, the alignments, the line bytes and the pixel rate only when
// `frame` (the counts make a frame and the clocks are usable). The rx-lanes
// and rx-rate findings name the way out the figures give ("needs lanes" or
// "needs rate", with its "needs load"), when there is one.
void AddReceiverFindings(const LinkInputs& in, const LinkFigures& link, bool frame, std::vector<Finding>& found);

}  // namespace qiv
