// Resource numbers of the open-package wizard component.
#pragma once

// Strings
constexpr unsigned IDS_WIZARD_CAPTION = 201;
constexpr unsigned IDS_LOCATIONS_TITLE = 202;
constexpr unsigned IDS_LOCATIONS_SUBTITLE = 203;
constexpr unsigned IDS_CONFIRM_CANCEL = 206;
constexpr unsigned IDS_BROWSE_DATA = 207;
constexpr unsigned IDS_PROJECT_EXISTS = 208;
constexpr unsigned IDS_INVALID_NAME = 209;
constexpr unsigned IDS_CANNOT_CREATE_PROJECT = 210;
constexpr unsigned IDS_CREATE_DATA_FOLDER = 211;
constexpr unsigned IDS_CANNOT_CREATE_FOLDER = 212;
constexpr unsigned IDS_CONVERTING = 215;
constexpr unsigned IDS_READY = 216;

constexpr unsigned IDS_MST_TRANSFORMS_CAPTION = 57345;
constexpr unsigned IDS_MST_ADDL_TITLE = 57346;
constexpr unsigned IDS_MST_ADDL_SUBTITLE = 57347;
constexpr unsigned IDS_MST_INFO_TITLE = 57348;
constexpr unsigned IDS_MST_INFO_SUBTITLE = 57349;
constexpr unsigned IDS_MSI_FILTER = 57352;
constexpr unsigned IDS_MST_FILTER = 57353;
constexpr unsigned IDS_MST_CAPTION = 57354;
constexpr unsigned IDS_LIST_NEW = 20531;
constexpr unsigned IDS_LIST_DELETE = 20532;
constexpr unsigned IDS_LIST_UP = 20533;
constexpr unsigned IDS_LIST_DOWN = 20534;

// Registry script
constexpr unsigned IDR_MSIWIZARD = 204;

// Bitmaps: 16-colour and 256-colour watermarks and headers
constexpr unsigned IDB_WATERMARK16 = 205;
constexpr unsigned IDB_WATERMARK256 = 207;
constexpr unsigned IDB_HEADER256 = 209;
constexpr unsigned IDB_HEADER16 = 210;

// List editor buttons: New, Delete, Move Up, Move Down
constexpr unsigned IDB_LIST_NEW = 20516;

// Icons
constexpr unsigned IDI_PROJECT = 212;
constexpr unsigned IDI_DATA_FILES = 213;
constexpr unsigned IDI_BROWSE = 214;

// Dialogs
constexpr unsigned IDD_INTRO = 106;
constexpr unsigned IDD_FILE_LOCATIONS = 107;
constexpr unsigned IDD_APPLY_TRANSFORMS = 217;
constexpr unsigned IDD_MST_FILE = 218;
constexpr unsigned IDD_INTRO_MST = 220;

// Controls
constexpr int IDC_TITLE = 201;
constexpr int IDC_PROJECT_HEADING = 206;
constexpr int IDC_PROJECT_NAME = 207;
constexpr int IDC_DATA_HEADING = 208;
constexpr int IDC_DATA_FOLDER = 209;
constexpr int IDC_BROWSE_DATA = 210;
constexpr int IDC_DIRECT_MODE = 214;
constexpr int IDC_CONVERT = 215;
constexpr int IDC_TRANSFORM_LIST = 219;
constexpr int IDC_MST_MORE = 227;
constexpr int IDC_BROWSE_BASE = 229;
constexpr int IDC_BASE_MSI = 231;
constexpr int IDC_MST_FILE = 232;
