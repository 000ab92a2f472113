// Resource ids of the framework test program. Shared by its resource script and its tests.
#pragma once

#define IDD_FORM 201   // modal form: text, two check boxes, two radio groups, a mapped button
#define IDD_PAGE 202   // child page
#define IDD_HOST 203   // top-level window that holds pages
#define IDD_MISSING 299  // no such template

// Form (201); 1, 2 are IDOK, IDCANCEL
#define IDC_NAME 1000
#define IDC_FIRST 1001    // check box
#define IDC_SECOND 1002   // three-state check box
#define IDC_CHOICE_A 1003  // radio group of three, with a label among them
#define IDC_CHOICE_B 1004
#define IDC_CHOICE_LABEL 1010
#define IDC_CHOICE_C 1005
#define IDC_NOTE 1006     // starts a group: ends the first radio group
#define IDC_OTHER_A 1007  // second radio group
#define IDC_OTHER_B 1008
#define IDC_APPLY 1009    // routed through the message map

// Page (202)
#define IDC_PAGE_TEXT 1100
#define IDC_PAGE_BUTTON 1101

// Host (203)
#define IDC_HOST_PICTURE 1200
#define IDC_HOST_BUTTON 1201

// Strings; 57344 is the application title. Strings of given lengths are
// generated from 5000 + length (see CMakeLists.txt).
#define IDS_HELLO 1
#define IDS_TEN 2
#define IDS_APP_TITLE 57344
