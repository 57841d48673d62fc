#pragma once
// The values of the panel's state codes. The fields themselves stay plain
// ints (PanelWindow's runState, screenState, drawMode and accessLevel,
// WizardPara's machineMode and subMode, the global gSource, the main window's
// mouldSelect): they are stored
// in "PARAM.db", sent to the monitoring client and compared by tests as
// numbers, so these values must never change. Code compares and assigns them
// by these names only; cmake/CheckNamedStates.cmake keeps bare numbers out.

// PanelWindow::runState: what detection is doing.
namespace RunState {
constexpr int Detecting = 1;
constexpr int Sampling = 2;   // a resample in progress: frames become the templates
constexpr int Stopped = 3;    // by the operator or by the NG alarm
}

// PanelWindow::screenState: what the main window shows.
namespace ScreenState {
constexpr int Live = 0;
constexpr int Verdict = 1;    // the stage verdict is on the views
constexpr int Alarm = 2;      // NG alarm, the region editor open on it
constexpr int Resample = 3;   // the region editor open after a resample
}

// WizardPara::machineMode (and newMachineMode): the machine's layout.
// Standard has two stages (product, mould); the other two have four
// (left product, left mould, right product, right mould).
namespace MachineMode {
constexpr int Standard = 0;
constexpr int TwoColour = 1;
constexpr int Turntable = 2;
}

// WizardPara::subMode: which mould of a two-station machine is watched.
namespace SubMode {
constexpr int FirstMould = 0;   // the left stages
constexpr int SecondMould = 1;  // the right stages
constexpr int BothMoulds = 2;
constexpr int BothMouldsAlso = 3; // not offered by the settings screen; loads and acts as BothMoulds
}

// gSource: the picture the region editor shows, Closed while it is shut.
namespace EditorSource {
constexpr int Closed = -1;
constexpr int Template = 0;
constexpr int Live = 1;
constexpr int RecentNg = 2;
constexpr int OkRecord = 3;
constexpr int NgRecord = 4;
}

// PanelWindow::drawMode: what a touch on a camera view does in the editor.
namespace DrawMode {
constexpr int Select = 0;     // select and edit regions
constexpr int Rectangle = 1;
constexpr int Polygon = 2;    // by taps, or free-hand with isDrawHand
constexpr int Circle = 4;
}

// The main window's mouldSelect: which station of a two-colour or turntable
// machine the cycle serves.
namespace MouldSelect {
constexpr int Second = 0; // the right stages (2 and 3)
constexpr int First = 1;  // the left stages (0 and 1)
}

// PanelWindow::accessLevel: the password level held.
namespace AccessLevel {
constexpr int None = 0;
constexpr int Operator = 1;
constexpr int Administrator = 2;
}
