// Resource numbers of the options component.
#pragma once

// Strings
constexpr unsigned IDS_OPTIONS = 1;
constexpr unsigned IDS_BROWSE_MSM = 2;
constexpr unsigned IDS_BROWSE_PROJECT = 3;
constexpr unsigned IDS_RESOURCE_COMPILER = 4;
constexpr unsigned IDS_RESOURCE_LINKER = 5;
constexpr unsigned IDS_NEVER = 6;
constexpr unsigned IDS_ON_LAUNCH = 7;
constexpr unsigned IDS_EVERY_15 = 8;
constexpr unsigned IDS_EVERY_30 = 9;
constexpr unsigned IDS_EVERY_60 = 10;
constexpr unsigned IDS_INSTALLDIR_1 = 11;
constexpr unsigned IDS_INSTALLDIR_2 = 12;
constexpr unsigned IDS_CLEANUP_1 = 13;
constexpr unsigned IDS_CLEANUP_2 = 14;
constexpr unsigned IDS_CREATE_PATH = 15;
constexpr unsigned IDS_CANNOT_CREATE = 16;
constexpr unsigned IDS_NO_PROJECT_LOCATION = 17;
constexpr unsigned IDS_NO_MSM_LOCATION = 18;
constexpr unsigned IDS_INVALID_PATH = 19;
constexpr unsigned IDS_SCAN_NONE = 20;
constexpr unsigned IDS_SCAN_PROPERTIES = 21;
constexpr unsigned IDS_SCAN_DEPENDENCIES = 22;
constexpr unsigned IDS_REGASM = 24;
constexpr unsigned IDS_INSTALLUTILLIB = 25;
constexpr unsigned IDS_BROWSE_DIALOGS = 26;
// The loaded texts of these three strings are both the list entries and the keys PathOf tests, in
// the order full, logo, merge module. Entries whose texts coincided would resolve to the first
// match.
constexpr unsigned IDS_SUITE_FULL = 27;
constexpr unsigned IDS_SUITE_LOGO = 28;
constexpr unsigned IDS_SUITE_MSM = 29;
// Text of the browse entry in both cub lists. OnCommand opens the file dialog when it is selected,
// and WriteValues swaps it for the list's standard suite.
constexpr unsigned IDS_BROWSE_CUB = 30;
// Description part of the open-file filter; Browse appends "|*.cub||" to it.
constexpr unsigned IDS_CUB_FILTER = 31;
// Title of the open-file dialog shown by Browse.
constexpr unsigned IDS_SELECT_CUB = 32;
constexpr unsigned IDS_SELFREG_KR = 33;
constexpr unsigned IDS_SELFREG_MSI = 34;

// Dialogs (pages)
constexpr unsigned IDD_GENERAL = 107;
constexpr unsigned IDD_FILE_LOCATIONS = 108;
constexpr unsigned IDD_PATH_VARIABLES = 109;
constexpr unsigned IDD_PREFERENCES = 110;
constexpr unsigned IDD_SOURCE_CONTROL = 111;
constexpr unsigned IDD_DIRECTORY = 112;
constexpr unsigned IDD_RESOURCE = 113;
constexpr unsigned IDD_UPDATES = 114;
constexpr unsigned IDD_DOTNET = 115;
constexpr unsigned IDD_CROSSMEND = 116;
// CValidation passes this page number to the COptionsPage constructor.
constexpr unsigned IDD_VALIDATION = 225;
constexpr unsigned IDD_MERGE_MODULES = 226;
constexpr unsigned IDD_USER_INTERFACE = 227;

// Registry script of the class
constexpr unsigned IDR_TOOLSOPTIONS = 200;

// Icons: headings and the browse buttons
constexpr unsigned IDI_HEADING = 201;
constexpr unsigned IDI_CROSSMEND = 204;
constexpr unsigned IDI_SOFTWARE_UPDATES = 205;
constexpr unsigned IDI_CONTENT_UPDATES = 207;
constexpr unsigned IDI_SCAN = 209;
constexpr unsigned IDI_SOURCE_CONTROL = 210;
constexpr unsigned IDI_TOOLS = 218;
constexpr unsigned IDI_COMPILER = 219;
constexpr unsigned IDI_BROWSE = 221;
// Passed to IconPath for the heading of the validation page built by BuildValidation.
constexpr unsigned IDI_BUILD = 226;

// Controls: General
constexpr int IDC_HELP_ON_TOP = 202;
constexpr int IDC_STOP_BUILD = 203;
constexpr int IDC_AUTO_SETALLUSERS = 204;
constexpr int IDC_BEST_PRACTICES = 213;
// Preferences
constexpr int IDC_SELFREG_HEADING = 252;
constexpr int IDC_SELFREG_METHOD = 255;
constexpr int IDC_RUN_HEADING = 256;
constexpr int IDC_UNINSTALL_FIRST = 258;
// User Interface
constexpr int IDC_ALWAYS_CREATE = 201;
constexpr int IDC_CONFIRM_DELETION = 202;
constexpr int IDC_NAV_LIST = 244;
constexpr int IDC_NAV_DESCRIPTION = 245;
constexpr int IDC_VIEW_HEADING = 246;
constexpr int IDC_VIEW_LINE = 247;
constexpr int IDC_VIEW_TEXT = 248;
constexpr int IDC_VIEW_ICON = 249;
constexpr int IDC_VIEW_LABEL = 250;
constexpr int IDC_VIEW_GROUP = 251;
// Directory
constexpr int IDC_SHOW_INSTALLDIR = 220;
constexpr int IDC_CLEANUP_DIRS = 221;
constexpr int IDC_INSTALLDIR_TEXT = 231;
constexpr int IDC_CLEANUP_TEXT = 232;
// Path Variables
constexpr int IDC_CREATE_PATHVAR = 206;
constexpr int IDC_RECOMMEND = 207;
constexpr int IDC_DONT_RECOMMEND = 208;
constexpr int IDC_ALWAYS_DIALOG = 209;
// File Locations
constexpr int IDC_PROJECT_LOCATION = 202;
constexpr int IDC_BROWSE_PROJECT = 204;
constexpr int IDC_DIALOGS_LOCATION = 241;
constexpr int IDC_BROWSE_DIALOGS = 242;
// Merge Modules
constexpr int IDC_MSM_LOCATIONS = 203;
constexpr int IDC_MSM_SAME_VERSION = 204;
constexpr int IDC_BROWSE_MSM = 205;
constexpr int IDC_MSM_ALL_USERS = 206;
constexpr int IDC_BROWSE_MSM_ALL_USERS = 207;
constexpr int IDC_MSM_SAME_DESTINATION = 208;
// Validation
constexpr int IDC_PATCH_VALIDATION = 237;
constexpr int IDC_PACKAGE_VALIDATION = 238;
constexpr int IDC_MSM_VALIDATION = 239;
// Browse compares its list id with IDC_PACKAGE_CUB to pick the full suite as fallback; any other
// id falls back to the merge-module suite.
constexpr int IDC_PACKAGE_CUB = 252;
constexpr int IDC_MSM_CUB = 253;
// Crossmend
constexpr int IDC_CONFLICT_DATABASE = 236;
constexpr int IDC_BROWSE_DATABASE = 237;
constexpr int IDC_CROSSMEND_ADVANCED = 238;
// Source Control
constexpr int IDC_SCC_GET_LATEST = 214;
constexpr int IDC_SCC_CHECKOUT_ON_EDIT = 215;
constexpr int IDC_SCC_ADD_NEW = 216;
constexpr int IDC_SCC_USER_NAME = 217;
constexpr int IDC_SCC_ADVANCED = 218;
constexpr int IDC_SCC_USE_DIALOG = 219;
// Updates
constexpr int IDC_CONTENT_UPDATES = 226;
constexpr int IDC_SOFTWARE_UPDATES = 227;
// Resource
constexpr int IDC_COMPILER_OPTIONS = 206;
constexpr int IDC_LINKER_OPTIONS = 207;
constexpr int IDC_COMPILER_PATH = 222;
constexpr int IDC_LINKER_PATH = 223;
constexpr int IDC_BROWSE_COMPILER = 224;
constexpr int IDC_BROWSE_LINKER = 225;
// .NET
constexpr int IDC_SCAN_AT_BUILD = 235;
constexpr int IDC_REGASM_PATH = 237;
constexpr int IDC_INSTALLUTILLIB_PATH = 238;
constexpr int IDC_BROWSE_REGASM = 239;
constexpr int IDC_BROWSE_INSTALLUTILLIB = 225;
