#pragma once
// What the operator is told about cameras that are gone: the warning box,
// shown once for each loss and again only when another camera goes; when
// every camera delivers again, the box is withdrawn (if it still tells of
// them). Put up on every cycle pass, the box would stand over every screen
// and come back after each Confirm, so that "Don't Detect" and the settings
// could not be reached while the camera is away. The clamp hold is the
// cycle's, not the box's. GUI thread only.
class CammerWidget;

class LostCameraNotice {
public:
    // The cameras of `views` that are gone (bit i: views[i] not alive).
    static unsigned gone(CammerWidget* const* views, int count);

    // `lost`: bit i set = camera i is gone. Shows the box when a camera in
    // it has not been told of since it went; cameras that came back are
    // forgotten, so their next loss is told again.
    void report(unsigned lost);
    // Every camera delivers again.
    void allBack();
    // The cameras told of and still gone.
    unsigned told() const { return toldMask; }

private:
    unsigned toldMask = 0;
};
