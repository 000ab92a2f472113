/*
 * Ties the ready page to the IDD_START dialog template through the base-class constructor.
 */
#include "wizard/StartDlg.h"

#include "res/resource.h"

CStartDlg::CStartDlg() : CDialog(IDD_START) {}
