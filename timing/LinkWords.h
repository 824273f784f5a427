// The link's words: every sentence in which the link check, its figures, its
// findings and the notes on what Apply changes are shown, in one place for
// the settings page, the timing picture, the Standard Timing dialog and the
// command line. The checks judge and give values (Findings.h); the texts
// are made here and nowhere else.
#pragma once

#include "Findings.h"
#include "LinkCheck.h"
#include "numtext.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qiv {

// "ok", "tight", "over"; "error", "warning", "info": the names the command
// line's JSON and its lint lines use.
const char* VerdictName(Verdict verdict);
const char* SeverityName(Severity severity);

// "OK", "Tight", "Over"; "Error", "Warning", "Note".
const char* VerdictWord(Verdict verdict);
const char* SeverityWord(Severity severity);

// A finding as its sentence, naming its values: "Not a frame: HSPP 0
// (counts must be positive, start positions not negative)".
std::string FindingText(const Finding& finding);

// A finding as one line: "Error: Not a frame: HSPP 0 (...)".
std::string FindingLine(const Finding& finding);

// A note as its sentence: "Data rate 750 Mbps is not a device rate; Apply
// writes 800 Mbps"; notes as one text, ". " between them.
std::string NoteText(const ApplyNote& note);
std::string NotesText(const std::vector<ApplyNote>& notes);
// The notes as the link panel shows them beside its figures, which it
// judges with what Apply writes: a data rate that is not a device rate names
// the rate the figures are at, "Data rate 750 Mbps is not a device rate; the
// figures are at 800 Mbps, what Apply writes".
std::string PanelNoteText(const ApplyNote& note);
std::string PanelNotesText(const std::vector<ApplyNote>& notes);

// What is said when the check finds nothing.
inline constexpr const char* kNoFindingsText = "No findings: the timing describes a frame and the line fits the link.";

// A frame's length in lines of `line` PCLK: "1125" when the frame is a whole
// number of lines, else with one decimal, "1084.6"; empty when the line is
// not positive.
std::string FrameLinesText(std::int64_t frame, std::int64_t line);

// "1 lane", "4 lanes".
std::string LanesText(int lanes);
void AppendLanesText(numtext::TextBuffer& out, int lanes);

// The lane counts a link may have: "1 to 4".
std::string LaneRangeText();

// The ways out as one phrase: "needs 1500 Mbps or 4 lanes", "needs 800
// Mbps", "needs 2 lanes"; "no listed data rate or lane count helps" when
// there is neither.
std::string WaysOutText(const WaysOut& ways);
void AppendWaysOutText(numtext::TextBuffer& out, const WaysOut& ways);

// How much of one line time the link takes: "the line needs 10002.5 ns of
// 30734.0 ns (32.5 %) at 800 Mbps on 4 lanes"; empty when there is no load.
std::string LineNeedText(const LinkFigures& link, double rateMbps);

// The verdict in words, with the way out when the line does not fit: "OK",
// "Tight: less than 10 % to spare", "Over: needs 1000 Mbps or 4 lanes";
// "No link figures" when there is no load.
std::string VerdictText(const LinkFigures& link);

// "32.5 %" for a load of 0.325.
std::string LoadText(double utilisation);
void AppendLoadText(numtext::TextBuffer& out, double utilisation);

// What a receiver refuses, the words after its name: "takes 1 or 2 lanes,
// not 4; needs 2 lanes (load 63.8 %)", "takes at most 380 Mpixel/s, not
// 518.4 (3840 pixels in 7407.4 ns)". An rx- finding's sentence is the
// receiver's name, a space and this; empty for a finding of another family.
std::string ReceiverReasonText(const Finding& finding);

// An rx- finding as a table's cell gives it: its code and the limit broken,
// in a few words: "rx-lanes 1-2", "rx-rate 80-2500 Mbps", "rx-format
// YUV422_8,RAW8,RAW10,RAW12", "rx-clock non-continuous", "rx-size 32-4032
// pixels", "rx-align multiple of 8 pixels", "rx-line-bytes max 16384 bytes",
// "rx-pixel-rate max 380 Mpixel/s"; empty for a finding of another family.
std::string ReceiverLimitText(const Finding& finding);

// "takes", "refuses": the receiver's verdict as the command line's JSON
// names it.
const char* ReceiverVerdictName(bool takes);

// The verdict with the receiver's name: "STM32MP25 CSI: takes",
// "STM32MP25 CSI: refuses (1 finding)".
std::string ReceiverVerdictText(std::string_view name, std::size_t findings);

// The load limits a fit takes (IsLoadLimit): "above 0 and at most 0.9".
std::string LoadLimitRangeText();

}  // namespace qiv
