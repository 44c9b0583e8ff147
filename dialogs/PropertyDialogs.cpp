/*
 * Registers, with each drawn object class, a runner that builds that object's property dialog and
 * shows it modally through exec.
 */
#include "PropertyDialogs.h"

#include "CBitmapObject.h"
#include "CBitmapPropertyDlg.h"
#include "CTextboxObject.h"
#include "CTextboxPropertyDlg.h"

void RegisterPropertyDialogs()
{
    CBitmapObject::SetPropertyDialogRunner([](CBitmapObject& object) { CBitmapPropertyDlg(object).exec(); });
    CTextboxObject::SetPropertyDialogRunner([](CTextboxObject& object) { CTextboxPropertyDlg(object).exec(); });
}
