// Standard timings: the television and monitor timings that a receiver
// already knows (the CTA-861 video formats and the VESA DMT modes, and for
// any size VESA's formulas, see FormulaTiming.h), and what they become in the
// generator's ten timing values.
//
// A standard timing is given in pixels and lines: active, front porch, sync
// and back porch, horizontally and vertically, a pixel clock, the sync
// polarities, progressive or interlaced. Interlaced timings count their
// vertical values per field, as an EDID gives them (1920x1080i: 540 active
// lines a field). Standard C++ only, for the command-line tool and the
// dialogs alike: a list can be built, filtered and previewed from
// EvaluateTiming's rows without deriving anything again.
#pragma once

#include "LinkCheck.h"
#include "TimingModel.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qiv {

enum class TimingSource {
    Cta,       // a CTA-861 video format of the catalogue
    Dmt,       // a VESA DMT mode of the catalogue
    EdidDtd,   // a detailed timing descriptor of an EDID
    EdidVic,   // a video format that an EDID names by its VIC
    Modeline,  // an X modeline
    Cvt,       // computed by VESA's Coordinated Video Timings (CVT 1.2)
    Gtf,       // computed by VESA's Generalized Timing Formula
    EdidEstablished,  // an EDID's established timing (I, II or III)
    EdidStandard,     // an EDID's standard timing (its two-byte code)
    EdidCvt,          // a rate of an EDID's CVT three-byte code
    EdidDisplayId,    // a detailed timing of a DisplayID section in an EDID
};

// "cta", "dmt", "edid-dtd", "edid-vic", "modeline", "cvt", "gtf",
// "edid-established", "edid-standard", "edid-cvt", "edid-displayid".
const char* SourceName(TimingSource source);

struct StandardTiming {
    TimingSource source = TimingSource::Cta;
    int vic = 0;        // the CTA-861 VIC (Cta, EdidVic); 0 otherwise
    int dmtId = 0;      // the DMT id (Dmt); 0 otherwise
    int dtdNumber = 0;  // EdidDtd: 1 for the EDID's first detailed timing
    bool native = false;  // EdidVic: the EDID marks the format native
    bool preferred = false;  // EdidDisplayId: the DisplayID section marks the timing preferred
    // EdidEstablished, EdidStandard, EdidCvt: where the numbers come from,
    // which names the row: Dmt (the catalogue's mode dmtId, "DMT 0x04"), Cvt
    // (with reducedBlanking, "CVT", "CVT-RB") or Gtf ("GTF") computed, or
    // EdidEstablished for the established timings that are no DMT mode ("EST").
    TimingSource madeBy = TimingSource::Cta;
    // Cvt: 0 for standard blanking, 1 or 2 for the reduced-blanking version.
    int reducedBlanking = 0;
    // False only for an EdidVic whose VIC the catalogue does not hold: then
    // nothing but the VIC is known.
    bool known = true;

    std::int64_t hactive = 0, hfront = 0, hsync = 0, hback = 0;
    std::int64_t vactive = 0, vfront = 0, vsync = 0, vback = 0;
    std::int64_t pixelClockHz = 0;
    bool hsyncPositive = false;
    bool vsyncPositive = false;
    bool interlaced = false;
    // Interlaced only: both fields have the same whole number of lines; by
    // default the second field has half a line more (a frame of 1125 lines
    // is fields of 562 and 562.5).
    bool wholeLineFields = false;
    bool doubleScan = false;
    // The rate the standard names the timing by (60 for a 59.94 Hz format,
    // fields per second for an interlaced one); 0 when it has none.
    int nominalHz = 0;
    // The picture aspect ratio the standard states ("16:9", "64:27"): a
    // CTA-861 format's, or the one the VESA DMT standard gives a mode (1366x768
    // is 16:9); a row an EDID takes from the catalogue keeps it. Empty for the
    // timings no standard names (detailed timings, modelines, formulas, fits).
    std::string aspect;
    std::string label;   // a modeline's own name; empty otherwise

    std::int64_t HTotal() const { return hactive + hfront + hsync + hback; }
    std::int64_t VTotal() const { return vactive + vfront + vsync + vback; }
};

// Frames per second (fields per second when interlaced) from the pixel clock
// and the totals; 0.0 when a total or the clock is not positive.
double RefreshHz(const StandardTiming& t);

// "VIC 16", "DMT 0x52", "EDID DTD 1", "Modeline" (with its name in quotes
// when it has one), "CVT", "CVT-RB", "CVT-RB2", "GTF"; an EDID's established,
// standard and CVT-code rows by what gave their numbers ("DMT 0x04", "EST",
// "CVT", "CVT-RB", "GTF"), its DisplayID timings "DisplayID".
std::string TimingName(const StandardTiming& t);
// "1920x1080p60", "1920x1080i60" (lines per frame, fields per second); an
// EDID's detailed or DisplayID timing or a modeline's takes its computed rate
// with up to two decimals ("1920x1200p59.95"), as does a formula's timing
// asked for at a rate that is not a whole number (an EDID's established,
// standard and CVT-code rows take the rate they are named by); "unknown" for
// a VIC the catalogue lacks.
std::string SizeText(const StandardTiming& t);
// A computed rate as SizeText writes it: up to two decimals, without
// trailing zeros ("60", "59.94").
std::string RateText(double hz);
// Both: "VIC 16 1920x1080p60".
std::string FullName(const StandardTiming& t);

// --- the catalogue ------------------------------------------------------------

// Every CTA-861 video format (VIC 1 to 127 and 193 to 219) in VIC order, then
// every VESA DMT mode (0x01 to 0x58) in id order; interlaced ones included.
// Clocks as the standards print them: the integer-rate clock (148.5 MHz for
// VIC 16), and the 59.94 Hz clocks of the 525-line formats (27 MHz for VIC 2).
// The DMT's borders are counted in the porches (640x480 at 60 Hz: front
// porch 16, back porch 48).
const std::vector<StandardTiming>& Catalogue();
// The catalogue's row, or null.
const StandardTiming* FindVic(int vic);
const StandardTiming* FindDmt(int dmtId);
// The DMT mode that an EDID names by the code the VESA DMT standard lists
// for it, or null: a standard timing's two bytes (as EDID 1.3 and later read
// them), or a CVT three-byte code's first two bytes (lines and aspect ratio)
// at `rateHz` with standard or reduced blanking.
const StandardTiming* FindDmtByStandardCode(std::uint8_t first, std::uint8_t second);
const StandardTiming* FindDmtByCvtCode(std::uint8_t first, std::uint8_t second, int rateHz, bool reducedBlanking);

// --- the mapping --------------------------------------------------------------

// A standard timing in the generator's terms, for a pixel-format list index:
// with p pixels per PCLK and L = htotal / p, the frame starts at the leading
// edge of vertical sync, which is the leading edge of a horizontal sync; HS
// and VS are low during sync.
//   VSSP vsync x L          VSPP (vtotal - vsync) x L
//   HSSP hsync / p          HSPP L - hsync / p       HSIP hsync / p   HSPR vtotal
//   DESP (vsync + vback) x L + (hsync + hback) / p
//   DEPP hactive / p        DEIP L - hactive / p     DEPR vactive
//   PCLK pixel clock / p
struct TimingMapping {
    // The ten values and the PCLK; present when the timing has a shape the
    // generator can make (it may still be refused for its clock).
    std::optional<TimingTake> take;
    bool clockListed = false;  // the PCLK is one of the device's
    bool makeable = false;     // take is present and its clock allowed
    // Why it cannot be made, naming the value; empty when it can.
    std::string reason;
};

// Refused, in this order: an unknown VIC; interlaced or double scan; an
// active or sync count that is not positive or a porch that is negative; a
// horizontal count that is not a whole number of PCLK; a value (or a frame
// sum) beyond 32 bits; a PCLK that `pclkListMHz` does not hold, unless
// `anyClock` (the reason then names a pixel format that would give a listed
// clock, when one would). The take carries `formatIndex` as its pixel format.
TimingMapping MapTiming(const StandardTiming& t, int formatIndex, const std::vector<double>& pclkListMHz,
                        bool anyClock = false);

// One row of a list of standard timings, for a pixel format, a link and the
// device's clocks: everything a list shows and a preview needs.
struct TimingRow {
    StandardTiming timing;
    std::string name;      // TimingName
    std::string sizeText;  // SizeText
    double refreshHz = 0.0;
    double pixelClockMHz = 0.0;
    std::optional<double> devicePclkMHz;  // pixel clock / p, for a known timing
    bool makeable = false;
    std::string reason;  // why not, when not makeable
    // The record as it would be after taking the timing (the base record
    // with the ten values, frame sums, Width/Height, PCLK and the pixel
    // format), and its link check; present when the ten values exist, also
    // when only the clock is refused.
    std::optional<sQIVSettingInfo2> record;
    std::optional<LinkReport> link;
};

// Maps `t` for `formatIndex` and checks the result on `base` (which gives the
// lanes, data rate and clock mode) with CheckRecord, against `receiver` too
// when one is given (the rx- findings then join the row's link report).
TimingRow EvaluateTiming(const StandardTiming& t, const sQIVSettingInfo2& base, int formatIndex,
                         const DeviceClocks& clocks, bool anyClock = false,
                         const ReceiverProfile* receiver = nullptr);

// --- modelines -------------------------------------------------------------------

// Reads an X modeline:
//   [Modeline ["name"]] CLOCK_MHZ HDISP HSYNCSTART HSYNCEND HTOTAL
//                       VDISP VSYNCSTART VSYNCEND VTOTAL [flags]
// with the flags +hsync -hsync +vsync -vsync Interlace DoubleScan (case
// ignored). Malformed text gives no timing and a reason naming the field:
// too few or too many numbers, a value that is not a number, a sync that
// starts before the display ends, ends before it starts or after the total,
// a clock outside 0.001 to 100,000 MHz (exponents are taken), an unknown
// flag. An interlaced modeline's vertical values (per frame) are halved to
// per field.
std::optional<StandardTiming> ParseModeline(std::string_view text, std::string& reason);

// The timing as a modeline that ParseModeline reads back to the same timing.
std::string FormatModeline(const StandardTiming& t);

// --- EDID ----------------------------------------------------------------------

// The timings of an EDID, in this order:
//   1. the detailed timing descriptors of the base block and then of each
//      CTA-861 extension block (the first one is the preferred timing); a
//      descriptor with pixel clock 0 is not a timing and is skipped; totals
//      are active + blanking (borders are not added), the back porch what
//      remains of the blanking;
//   2. the formats that the CTA-861 video data blocks name, as catalogue
//      rows (source EdidVic; a VIC the catalogue does not hold is kept with
//      known = false);
//   3. the base block's established timings I and II (bytes 0x23-0x25, from
//      byte 0x23 bit 7), then those of its established timings III
//      descriptors (tag 0xF7): the DMT mode, or for the five that are none
//      their own timing;
//   4. its standard timings (bytes 0x26-0x35), then those of its descriptors
//      of tag 0xFA: the DMT mode whose code it is, otherwise computed with
//      CVT (standard blanking) from EDID 1.4 on and with GTF before; the
//      aspect code 00 is 16:10 from EDID 1.3 on, 1:1 before; a slot whose
//      first byte is 0x00 or 0x01 is empty;
//   5. its CVT three-byte codes (tag 0xF8): each rate a code supports, in
//      the order 50, 60, 75, 85 Hz and 60 Hz with reduced blanking, the DMT
//      mode whose code it is or computed with CVT;
//   6. the type I (DisplayID 1.x) and type VII (DisplayID 2.0) detailed
//      timings of the DisplayID extension blocks, in block order.
// A row that repeats an earlier one's numbers is kept.
//
// Refused, with no timings and the reason: a size that is not a whole,
// non-zero number of 128-byte blocks or is smaller than the blocks the base
// block announces, a wrong header, a base block whose checksum is wrong.
//
// A damaged extension block of a kind read here is skipped and the rest is
// read; one line in `warnings` (when given) names the block and says why: a
// CTA-861 or DisplayID block whose checksum is wrong, a CTA-861 block whose
// timing offset points into its header or outside the block or whose data
// block runs past it, a DisplayID section whose checksum is wrong or that
// runs past its block, or whose data block runs past the section. Blocks of
// other kinds are skipped without a word. A standard timing or CVT code for
// which the formula gives no timing (a size too small for its blanking) is
// skipped with a warning that names its place and the formula's reason.
std::optional<std::vector<StandardTiming>> ParseEdid(std::span<const std::uint8_t> bytes, std::string& reason,
                                                     std::vector<std::string>* warnings = nullptr);

// The largest EDID: a base block and 255 extension blocks.
inline constexpr std::size_t kMaxEdidBytes = 256 * 128;

// An EDID file read and its timings taken (ParseEdid), for the command line,
// the Standard Timing dialog and the tests alike. A file larger than
// kMaxEdidBytes is refused without being read whole.
struct EdidFile {
    enum class Status {
        Read,        // `timings` holds its timings
        Unreadable,  // the file cannot be opened or read: `reason` is the system's
        NotEdid,     // the bytes are no EDID: `reason` says why
    };
    Status status = Status::Unreadable;
    std::string reason;
    std::vector<StandardTiming> timings;
    // Read: what was skipped, one sentence each (a damaged extension block).
    std::vector<std::string> warnings;
};
EdidFile ReadEdidFile(const std::string& path);

}  // namespace qiv
