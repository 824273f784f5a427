// Identifiers of the dialog templates, their controls and the strings.
#pragma once

// Dialog templates
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_ORVANE_DIALOG = 102;
inline constexpr int IDD_SETTING_MIPI_ADV = 129;
inline constexpr int IDD_TIMING_VIEW = 130;
inline constexpr int IDD_MIPI_TIMING_GENERATOR = 131;
inline constexpr int IDD_STANDARD_TIMING = 132;

// Strings and system-menu commands
inline constexpr int IDS_ABOUTBOX = 101;
inline constexpr unsigned IDM_ABOUTBOX = 0x0010;

// Main dialog
inline constexpr int IDC_SAVE_SET = 3;
inline constexpr int IDC_RESTORE_SET = 4;
inline constexpr int IDC_APPLY = 1025;
inline constexpr int IDC_TAB = 1137;

// Settings page
inline constexpr int IDC_DATA_RATE = 1053;
inline constexpr int IDC_PARALLEL_PCLK = 1054;
inline constexpr int IDC_ACTIVE_WIDTH = 1057;
inline constexpr int IDC_ACTIVE_HEIGHT = 1058;
inline constexpr int IDC_FRAME_WIDTH = 1062;
inline constexpr int IDC_FRAME_HEIGHT = 1063;
inline constexpr int IDC_FRAME_HEIGHT_LABEL = 1045;
inline constexpr int IDC_FPS = 1064;
inline constexpr int IDC_EASY_TIMING_GENERATOR = 1072;
inline constexpr int IDC_CONTINUOUS_CLOCK = 1080;
inline constexpr int IDC_SYNC_MODE = 1128;
inline constexpr int IDC_SYNC_POLARITY = 1129;
inline constexpr int IDC_SYNC_STRETCH = 1130;
inline constexpr int IDC_BYTE_SWAP = 1131;
inline constexpr int IDC_LANE_COUNT = 1178;
inline constexpr int IDC_PIXEL_FORMAT = 1179;
inline constexpr int IDC_VSSP = 1203;
inline constexpr int IDC_VSPP = 1204;
inline constexpr int IDC_HSSP = 1205;
inline constexpr int IDC_HSPP = 1206;
inline constexpr int IDC_HSIP = 1207;
inline constexpr int IDC_HSPR = 1208;
inline constexpr int IDC_DESP = 1209;
inline constexpr int IDC_DEPP = 1210;
inline constexpr int IDC_DEIP = 1211;
inline constexpr int IDC_DEPR = 1212;
inline constexpr int IDC_LINK_LOAD_BAR = 1401;
inline constexpr int IDC_LINK_LOAD = 1402;
inline constexpr int IDC_LINK_VERDICT = 1403;
inline constexpr int IDC_LINK_LINE_TIME = 1404;
inline constexpr int IDC_LINK_BURST_TIME = 1405;
inline constexpr int IDC_LINK_FINDING = 1406;
inline constexpr int IDC_LINK_USE_RATE = 1407;
inline constexpr int IDC_LINK_USE_LANES = 1408;
inline constexpr int IDC_STANDARD_TIMING = 1409;
inline constexpr int IDC_LINK_RECEIVER = 1410;
inline constexpr int IDC_LINK_RECEIVER_TEXT = 1411;

// Easy timing generator (its pixel-format list shares the page's id)
inline constexpr int IDC_SEPARATE_HS_DE = 1000;
inline constexpr int IDC_GEN_WIDTH = 1081;
inline constexpr int IDC_GEN_HEIGHT = 1082;
inline constexpr int IDC_GEN_FRAME_RATE = 1084;
inline constexpr int IDC_GEN_VBLANK = 1085;

// Standard Timing dialog (its pixel-format list shares the page's id)
inline constexpr int IDC_STD_SOURCE = 1501;
inline constexpr int IDC_STD_FILTER_LABEL = 1502;
inline constexpr int IDC_STD_FILTER = 1503;
inline constexpr int IDC_STD_MAKEABLE_ONLY = 1504;
inline constexpr int IDC_STD_OPEN = 1505;
inline constexpr int IDC_STD_MODELINE_LABEL = 1506;
inline constexpr int IDC_STD_MODELINE = 1507;
inline constexpr int IDC_STD_WIDTH_LABEL = 1508;
inline constexpr int IDC_STD_WIDTH = 1509;
inline constexpr int IDC_STD_HEIGHT_LABEL = 1510;
inline constexpr int IDC_STD_HEIGHT = 1511;
inline constexpr int IDC_STD_FPS_LABEL = 1512;
inline constexpr int IDC_STD_FPS = 1513;
inline constexpr int IDC_STD_LOAD_LABEL = 1514;
inline constexpr int IDC_STD_LOAD_LIMIT = 1515;
inline constexpr int IDC_STD_STATUS = 1516;
inline constexpr int IDC_STD_LIST = 1517;
inline constexpr int IDC_STD_PREVIEW = 1518;
inline constexpr int IDC_STD_VERDICT = 1519;
inline constexpr int IDC_STD_FORMULA_LABEL = 1520;
inline constexpr int IDC_STD_FORMULA = 1521;
