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

// Registry script
constexpr unsigned IDR_MSIWIZARD = 204;

// Bitmaps: 16-colour and 256-colour watermarks and headers
constexpr unsigned IDB_WATERMARK16 = 205;
constexpr unsigned IDB_WATERMARK256 = 207;
constexpr unsigned IDB_HEADER256 = 209;
constexpr unsigned IDB_HEADER16 = 210;

// Icons
constexpr unsigned IDI_PROJECT = 212;
constexpr unsigned IDI_DATA_FILES = 213;
constexpr unsigned IDI_BROWSE = 214;

// Dialogs
constexpr unsigned IDD_INTRO = 106;
constexpr unsigned IDD_FILE_LOCATIONS = 107;

// Controls
constexpr int IDC_TITLE = 201;
constexpr int IDC_PROJECT_HEADING = 206;
constexpr int IDC_PROJECT_NAME = 207;
constexpr int IDC_DATA_HEADING = 208;
constexpr int IDC_DATA_FOLDER = 209;
constexpr int IDC_BROWSE_DATA = 210;
constexpr int IDC_DIRECT_MODE = 214;
constexpr int IDC_CONVERT = 215;
