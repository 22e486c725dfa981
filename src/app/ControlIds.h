// Identifiers of the main window's controls, menu commands and resources. The
// GUI test driver finds the controls by these numbers.
#pragma once

// Controls (GetDlgCtrlID).
#define IDC_FILENAME_LABEL 1001
#define IDC_FILENAME 1002
#define IDC_BROWSE 1003
#define IDC_PASSWORD_LABEL 1004
#define IDC_PASSWORD 1005
#define IDC_REPEAT_LABEL 1006
#define IDC_REPEAT 1007
#define IDC_ENCRYPTION 1008
#define IDC_STATUS 1009
#define IDC_PERCENT 1010
#define IDC_ENCRYPT 1011
#define IDC_DECRYPT 1012
// Shown only while the window holds several files: opens the list.
#define IDC_FILE_LIST 1013

// The dialog of the list of files.
#define IDC_LIST_FILES 1101
#define IDC_LIST_REMOVE 1102

// The dialog at the end of a batch.
#define IDC_RESULT_ICON 1201
#define IDC_RESULT_COUNTS 1202
#define IDC_RESULT_LIST 1203
#define IDC_RESULT_COPY 1204

// Menu commands (WM_COMMAND).
#define IDM_ADD_INTEGRATION 2001
#define IDM_REMOVE_INTEGRATION 2002
#define IDM_QUIT 2003
#define IDM_ABOUT 2004

// Resources.
#define IDI_APP 1
#define IDB_FOLDER 101
#define IDB_LOCK_CLOSED 102
#define IDB_LOCK_OPEN 103
#define IDR_ACCELERATORS 201
#define IDD_FILE_LIST 301
#define IDD_BATCH_RESULT 302

// The window class of the main window, for FindWindow.
#define SW_MAIN_WINDOW_CLASS L"TfrmMain"
