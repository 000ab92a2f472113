// Resource ids of setup.exe. Shared by the resource script and the code;
// the numbers are fixed (other programs and tests look them up).
#pragma once

// Dialog templates
#define IDD_SETUP_DIALOG 103  // wizard frame
#define IDD_AGREEMENT 104
#define IDD_INTO 105          // welcome page
#define IDD_FOLDER 106
#define IDD_GROUP 107
#define IDD_START 108         // ready page

// Bitmap and icon
#define IDB_SIDE_PICTURE 101
#define IDI_SETUP 1

// Frame (template 103); 1, 2 are IDOK, IDCANCEL
#define IDC_BACK 3
#define IDC_PICTURE 1002
// The side picture's control, in dialog units: the picture fills it at any scale.
#define SIDE_PICTURE_WIDTH_DU 81
#define SIDE_PICTURE_HEIGHT_DU 161
// Agreement page (104)
#define IDC_AGREEMENT_TEXT 1000
// Welcome page (105)
#define IDC_VERSION 1003
// Folder page (106)
#define IDC_CURRENT_USER 1001
#define IDC_ALL_USERS 1002
#define IDC_BROWSE 1005
#define IDC_FOLDER_NOTE 1006
#define IDC_FOLDER 1013
// Group page (107)
#define IDC_GROUP 1000
#define IDC_AUTOSTART 1008
#define IDC_DESKTOP_ICON 1009
// Ready page (108)
#define IDC_INSTALLING 1009
#define IDC_READY_TEXT 1010
#define IDC_READY_HINT 1011
#define IDC_RUN_AFTER 1012
#define IDC_INSTALL_PROGRESS 1014  // the plan's steps done, during the install run
#define IDC_INSTALL_FILE 1015      // the file being placed, during the install run

// String table
#define IDS_ONE_INSTANCE 1
#define IDS_TITLE 2
#define IDS_SETUP_ABORTED 3
#define IDS_N_INSTANCES 4
#define IDS_CONFIRM_UNINSTALL 6
#define IDS_ACCEPT_AGREEMENT 7
#define IDS_FINISH 8
#define IDS_INSTALLED 9
#define IDS_PRESS_FINISH 10
#define IDS_CANCEL_QUESTION 11
#define IDS_BROWSE_TITLE 12
#define IDS_INVALID_FOLDER 13
#define IDS_OLD_VERSION_FOLDER 14
#define IDS_PRODUCT_NAME 15
#define IDS_OLDER_VERSION 16
#define IDS_SAME_VERSION 17
#define IDS_DAMAGED_SETUP 18
#define IDS_PREVIOUS_COPY 19
#define IDS_UNINSTALLED 20
#define IDS_YES 21
#define IDS_NO 22
#define IDS_GROUP_TOO_SHORT 23
#define IDS_GROUP_IS_STARTUP 24
// Install run outcomes the ready page reports beyond plain success
#define IDS_INSTALL_INCOMPLETE 25
#define IDS_RESTART_NEEDED 26
// An installation for all users asked of a process without administrator rights
#define IDS_ALL_USERS_NEEDS_ADMIN 27
// An uninstall of an installation for all users by a process without those rights
#define IDS_UNINSTALL_NEEDS_ADMIN 28
// Setup's own path came back with "?" for letters the code page lacks
#define IDS_FOLDER_NOT_SPELLABLE 40
// The installation does not fit on the destination's volume
#define IDS_NOT_ENOUGH_SPACE 29
// The destination, or the nearest folder above it, does not take a new file
#define IDS_FOLDER_NOT_WRITABLE 41
#define IDS_HELP_LINK 101
#define IDS_README_LINK 102
#define IDS_UNINSTALL_LINK 104
#define AFX_IDS_APP_TITLE 57344
