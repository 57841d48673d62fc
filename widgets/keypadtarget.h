#pragma once
// The field that the on-screen keypad and keyboard type into. It lives in the
// main window (MoJuWizardBase::keypadTarget); before the main window exists,
// and in tools without one, the toolkit keeps it itself.
class Edit;

namespace KeypadTarget {
Edit* get();
// Makes `edit` the target (null: none); the previous target ends its entry.
void set(Edit* edit);
// Forgets `edit` wherever it is held; an edit calls this as it is destroyed.
void forget(Edit* edit);
} // namespace KeypadTarget
