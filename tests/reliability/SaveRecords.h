// The two settings records that the saving tests write in turn. They differ
// in many fields and in the length of their file, so that a file made of
// parts of both, or cut short, matches neither.
#pragma once

#include "QIVSettingHelper.h"

#include <QByteArray>

namespace reliability {

inline CQIVSettingHelper RecordA() {
    CQIVSettingHelper record;  // the constructor's values, as a load starts
    record.dPclkMHz = 148.5;
    record.dDataRateMbps = 1234.5;
    record.nVSSP = 45;
    record.nTabIndex = 0;
    return record;
}

inline CQIVSettingHelper RecordB() {
    CQIVSettingHelper record;
    record.nActiveWidth = 1280;
    record.nActiveHeight = 720;
    record.nVSSP = -2147483647 - 1;
    record.nVSPP = 2147483647;
    record.nHSSP = 123456789;
    record.nHSPP = -987654321;
    record.nDEPP = 1280;
    record.nDEPR = 720;
    record.nFrameWidth = -1;
    record.nFrameHeight = 2147483647;
    record.dPclkMHz = 74.25;
    record.dDataRateMbps = 0.1;
    record.nPixelFormat = 7;
    record.nLaneIndex = 1;
    record.bContinuousClock = 0;
    record.nExtSyncMode = 0x213;
    record.nByteSwap = 3;
    record.nTabIndex = 2;
    return record;
}

}  // namespace reliability
