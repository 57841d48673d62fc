/*
 * Builds one fixed 1920×1080 window with sample widgets from the touch toolkit, each placed at a
 * fixed position and set to a sample value. The constructor fills it in three passes: fields, then
 * pads, then boxes. paintEvent draws the panel background under all of them. Dialog-style boxes
 * exist only long enough to be grabbed into a picture, while the shared keypads are moved into the
 * window as live children.
 */
#include "gallerywindow.h"

#include "c_slider.h"
#include "ccomp_diawait.h"
#include "checkbox.h"
#include "choosebox.h"
#include "colorbutton.h"
#include "combobox.h"
#include "edit.h"
#include "editbox.h"
#include "editdatetime.h"
#include "editip.h"
#include "edittempbox.h"
#include "keypadtarget.h"
#include "numberinput.h"
#include "numcharinput.h"
#include "panelstyle.h"
#include "slider.h"
#include "textshowwidget.h"
#include "warnbox.h"

#include <QLabel>
#include <QPainter>
#include <QTextBrowser>

namespace {

// A dialog drawn in place: the boxes are windows of their own, so the gallery
// shows a picture of each beside the controls.
QLabel* snapshot(QWidget* owner, QWidget* dialog, QPoint at)
{
    // Polishing first applies the style, so grab() paints the dialog as it would look on screen
    // even though it is never shown.
    dialog->ensurePolished();
    auto* label = new QLabel(owner);
    label->setPixmap(dialog->grab());
    label->move(at);
    label->resize(dialog->size());
    return label;
}

} // namespace

GalleryWindow::GalleryWindow()
{
    // Every hard-coded position below assumes this size, which matches the 1920×1080 screen that
    // main sets up.
    setGeometry(0, 0, 1920, 1080);
    addFields();
    addPads();
    addBoxes();
}

void GalleryWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PanelStyle::drawBackground(p, rect());
}

void GalleryWindow::addFields()
{
    auto* area = new EditBox(1, 9999, this, "Area", "px");
    area->setValue(250);
    area->move(20, 20);
    auto* delay = new EditBox(0, 1000, this, "Delay", "s", 2, 10);
    delay->setValue(123);
    delay->move(20, 90);

    auto* temp = new EditTempBox(0, 3000, this, "Mould T", "C", 2, 10);
    temp->setValueRange(400, 800);
    temp->setValue(615);
    temp->move(20, 160);
    temp->setAutoFillBackground(true);

    auto* slider = new Slider(0, 255, 10, 128, this, "Gray");
    slider->setGeometry(20, 230, 1060, 50);

    auto* ip = new EditIP("IP", this);
    ip->setAddress("192.168.1.20");
    ip->setGeometry(20, 295, 560, 80);

    auto* clock = new EditDateTime("Time", this);
    clock->ShowDateTime();
    clock->move(20, 385);

    auto* check = new CheckBox(this, "Statistics");
    check->setValue(1);
    check->move(20, 490);
    auto* unchecked = new CheckBox(this, "Beep");
    unchecked->move(200, 490);
    auto* combo = new ComboBox(this);
    combo->addItems({"Camera 1", "Camera 2"});
    combo->setFont(PanelStyle::font(27));
    combo->setGeometry(340, 480, 220, 50);
    combo->setItemHeight(50);
    auto* b3 = new ColorButton(PanelStyle::message(Msg::Confirm), this, 3);
    b3->setGeometry(580, 475, 130, 60);
    auto* b4 = new ColorButton(PanelStyle::message(Msg::Cancel), this, 4);
    b4->setGeometry(730, 475, 160, 60);
    auto* jump = new C_Slider(this);
    jump->setRange(0, 100);
    jump->setValue(40);
    jump->setGeometry(910, 490, 190, 30);

    auto* name = new Edit(6, this, 1);
    name->setText("mould_A12");
    name->setFont(PanelStyle::font(27));
    name->setGeometry(20, 560, 300, 50);
    auto* pw = new Edit(5, this, 1);
    pw->setEchoMode(QLineEdit::Password);
    pw->setPlaceholderText(PanelStyle::message(Msg::Password));
    pw->setFont(PanelStyle::font(27));
    pw->setGeometry(340, 560, 300, 50);
    KeypadTarget::set(name);
}

void GalleryWindow::addPads()
{
    // The pads are globals that may already exist, so they are created only when missing. They are
    // then reparented into this window so they appear in place rather than as windows of their
    // own.
    if (!gpNumCharPad)
        gpNumCharPad = new NumCharInput(nullptr);
    if (!gpNumPad)
        gpNumPad = new NumberInput(nullptr);
    gpNumCharPad->setParent(this);
    gpNumCharPad->move(20, 640);
    // setParent hides a widget, so each pad must be shown again after it moves into the window.
    gpNumCharPad->show();
    gpNumPad->setParent(this);
    gpNumPad->move(830, 790);
    gpNumPad->show();

    auto* waiting = new QLabel(this);
    // The path is relative to the working directory; when the file is missing the pixmap is null
    // and the label stays blank.
    waiting->setPixmap(QPixmap("./images/wait.png"));
    waiting->setGeometry(1270, 1000, 64, 64);
}

void GalleryWindow::addBoxes()
{
    // Both boxes are stack objects destroyed when this method returns, so only the grabbed
    // pictures stay on screen.
    WarnBox warn;
    warn.setText(PanelStyle::message(Msg::ReleaseHandIntoTSCalibration));
    snapshot(this, &warn, QPoint(1150, 20));

    ChooseBox choose(nullptr, 750, 370);
    choose.setText("Save the parameters?");
    snapshot(this, &choose, QPoint(1150, 410));

    // Unlike the boxes, the viewer is a live child filled with two sample lines.
    auto* viewer = new TextShowWidget(this);
    viewer->textBrowser->append("PING 127.0.0.1: 56 data bytes");
    viewer->textBrowser->append("64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.04 ms");
    viewer->move(1350, 780);
    viewer->show();
}
