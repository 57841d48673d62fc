#pragma once
// What the cycle knows of the openings it could not see begin: the mould
// open when the panel starts, or opened while the IO link was lost. The
// cycle starts on the rising edge of an input; an input active all along
// gives no edge, and its opening would pass unjudged. This keeps, for the
// main window's cycle pass:
// - whether the start's inputs are still unread (the clamp hold of the
//   start stays until they are);
// - whether the IO link is down, seen from the passes (the inputs were read
//   at one pass and not at the next) or told (the board silent, the line
//   closed), and when it is back;
// - the inputs to be taken as just activated at the next pass that takes
//   edges;
// - the newest opening the cycle has taken up (see OpeningInterlock), and
//   per input the opening counted when its edge was taken.
//
// A plain value with no lock: the GUI thread alone uses it. It reads no
// clock; passes are its time.
#include <QtGlobal>

class OpeningGuard {
public:
    // The start: the board's inputs are not read yet.
    void start() { inputsUnread = true; }
    bool startInputsUnread() const { return inputsUnread; }
    // The start's inputs are read (and dealt with).
    void startInputsTaken() { inputsUnread = false; }

    // The link is lost (the board fell silent, the line closed).
    void linkLost() { linkDown = true; }
    bool linkIsDown() const { return linkDown; }
    // Each pass, before the input edges: whether the board's inputs were
    // read by then. A pass that reads none after one that did counts as a
    // lost link. True when the link is back: inputs read after a loss.
    bool pass(bool inputsRead);

    // Inputs (bit j = input j) to be taken as just activated.
    void takeAsNew(int inputs) { unseen = inputs; }
    int unseenInputs() const { return unseen; }
    // At a pass that takes edges (not busy): the inputs to take as new,
    // handed over once.
    int takeUnseen(bool busy);

    // The cycle's words are decided for this opening from now on. False
    // when it is not newer than the one taken.
    bool takeOpening(qint64 opening);
    qint64 takenOpening() const { return taken; }
    // Input j's edge belongs to this opening.
    void edge(int j, qint64 opening)
    {
        if (j >= 0 && j < 8)
            edgeAt[j] = opening;
    }
    qint64 edgeOpening(int j) const { return j >= 0 && j < 8 ? edgeAt[j] : 0; }
    // Whether the edge of input j belongs to an opening already taken up.
    bool edgeTaken(int j) const { return edgeOpening(j) <= taken; }

    // The IO thread's newest confirmed rise of input j began this opening:
    // true when the cycle has not had it yet (each rise is handed over once).
    bool takeRise(int j, qint64 opening)
    {
        if (j < 0 || j >= 8 || opening <= riseTaken[j])
            return false;
        riseTaken[j] = opening;
        return true;
    }

private:
    bool inputsUnread = false;
    bool linkDown = false;
    bool seen = false; // the board's inputs were read at the last pass
    int unseen = 0;
    qint64 taken = 0;
    qint64 edgeAt[8] = {};
    qint64 riseTaken[8] = {};
};
