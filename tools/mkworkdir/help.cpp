// Help pages: one 1920x1080 picture per page, Simplified Chinese in "./help/",
// English in "./help-en/". The viewer shows them in file-name order and jumps
// to the seventh page for "Alarm", so the alarm page is the seventh file. Its
// buttons sit in a grey band over the top-left 630x70, which the pages leave
// free.
#include "generator.h"
#include "paint.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <functional>

using namespace Paint;

namespace {

// One language's page text: the title goes in the header and each point becomes a marked,
// word-wrapped paragraph in the text column.
struct PageText {
    QString title;
    QStringList points;
};

// file is used in both help/ and help-en/, so the two languages of one topic share a name; an
// empty diagram leaves the right column blank.
struct Page {
    const char* file;
    PageText zh;
    PageText en;
    std::function<void(QPainter&, const QRectF&, bool english)> diagram;
};

// Both areas start below the title rule at y 100 and the text column ends at x 1000, with the
// diagram column from 1060 to 1840. Their common bottom at 990 keeps them clear of the footer at
// 1020.
const QRectF kTextArea(80, 150, 920, 840);
const QRectF kDiagramArea(1060, 150, 780, 840);

// A bevelled block with a bold label, centred and wrapped inside an 8 by 4 pixel inset. Steel is
// the default, and callers pass other colours for stages, delays or the advanced level.
void box(QPainter& p, const QRectF& r, const QString& text, const QColor& top = kSteelTop, const QColor& bottom = kSteelBottom)
{
    bevel(p, r, 10, top, bottom, kSteelEdge);
    p.setPen(kText);
    p.setFont(font(26, true));
    p.drawText(r.adjusted(8, 4, -8, -4), Qt::AlignCenter | Qt::TextWordWrap, text);
}

// Draws the shaft, then a filled head: l points back from the tip, and two 20-pixel copies turned
// 28 degrees either way give the head's rear corners, so the head sits on `to` in any direction.
void arrow(QPainter& p, const QPointF& from, const QPointF& to, const QColor& c = kAccent)
{
    p.save();
    p.setPen(QPen(c, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    const QLineF l(to, from);
    QLineF a = l;
    a.setLength(20);
    a.setAngle(l.angle() + 28);
    QLineF b = l;
    b.setLength(20);
    b.setAngle(l.angle() - 28);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF({to, a.p2(), b.p2()}));
    p.restore();
}

// A small camera image: a mould plate with cavities.
void mouldImage(QPainter& p, const QRectF& r)
{
    p.save();
    p.fillRect(r, QColor(0x3b, 0x40, 0x45));
    p.setPen(QPen(QColor(0x6c, 0x74, 0x7c), 2));
    p.setBrush(QColor(0x56, 0x5d, 0x64));
    // The plate is inset 10 % of the width and 12 % of the height. The four cavities are 30 % by
    // 28 % of the plate, at 12 % and 58 % across and 15 % and 57 % down, so the picture scales to
    // any rectangle.
    const QRectF plate = r.adjusted(r.width() * 0.1, r.height() * 0.12, -r.width() * 0.1, -r.height() * 0.12);
    p.drawRoundedRect(plate, 6, 6);
    p.setBrush(QColor(0x2a, 0x2e, 0x33));
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            p.drawRoundedRect(QRectF(plate.left() + plate.width() * (0.12 + 0.46 * i), plate.top() + plate.height() * (0.15 + 0.42 * j),
                                     plate.width() * 0.3, plate.height() * 0.28),
                              4, 4);
    p.restore();
}

// Frames r in the good or bad colour and sets an 80x42 tag reading OK or NG on its top-left
// corner.
void verdict(QPainter& p, const QRectF& r, bool ok)
{
    p.save();
    p.setPen(QPen(ok ? kGood : kBad, 5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    p.setFont(font(30, true));
    p.fillRect(QRectF(r.left(), r.top(), 80, 42), ok ? kGood : kBad);
    p.setPen(Qt::white);
    p.drawText(QRectF(r.left(), r.top(), 80, 42), Qt::AlignCenter, ok ? "OK" : "NG");
    p.restore();
}

// Draws count lamps of radius 14, step pixels apart from (x, y); bit i of onMask lights lamp i.
void lampRow(QPainter& p, qreal x, qreal y, int count, qreal step, unsigned onMask)
{
    p.save();
    for (int i = 0; i < count; ++i) {
        const bool on = onMask & (1u << i);
        p.setPen(QPen(QColor(0x9a, 0xa6, 0xb2), 2));
        p.setBrush(on ? kGood : QColor(0x2b, 0x33, 0x3b));
        p.drawEllipse(QPointF(x + i * step, y), 14, 14);
    }
    p.restore();
}

// Machine above board and board left of panel, joined by arrows with 10-pixel gaps. Four camera
// symbols over the panel stand for the camera row, each with an arrow down to it.
void overviewDiagram(QPainter& p, const QRectF& a, bool en)
{
    const QRectF machine(a.left() + 40, a.top() + 60, 300, 130);
    const QRectF board(a.left() + 40, a.top() + 340, 300, 110);
    const QRectF panel(a.left() + 420, a.top() + 320, 320, 150);
    box(p, machine, en ? "Injection-moulding machine" : "注塑机", QColor(0x5d, 0x6b, 0x79), QColor(0x33, 0x3e, 0x49));
    box(p, board, en ? "IO board" : "IO板");
    box(p, panel, en ? "Mould-guarding panel" : "模具保护面板");
    arrow(p, QPointF(machine.center().x(), machine.bottom() + 10), QPointF(board.center().x(), board.top() - 10));
    arrow(p, QPointF(board.right() + 10, board.center().y()), QPointF(panel.left() - 10, panel.center().y()));
    for (int i = 0; i < 4; ++i) {
        const QRectF cam(a.left() + 430 + i * 78, a.top() + 70, 64, 46);
        bevel(p, cam, 6, QColor(0x8d, 0x9a, 0xa8), QColor(0x4d, 0x5a, 0x68), QColor(0xc0, 0xc8, 0xd0));
        p.setBrush(QColor(0x10, 0x14, 0x18));
        p.setPen(QPen(kAccent, 2));
        p.drawEllipse(cam.center() + QPointF(0, 4), 12, 12);
        arrow(p, QPointF(cam.center().x(), cam.bottom() + 12), QPointF(cam.center().x(), panel.top() - 12));
    }
    p.setPen(kText);
    p.setFont(font(24));
    p.drawText(QRectF(a.left() + 420, a.top() + 10, 320, 50), Qt::AlignCenter, en ? "Cameras 1 - 8" : "相机 1 - 8");
    p.drawText(QRectF(a.left() + 40, a.top() + 480, 700, 120), Qt::AlignCenter | Qt::TextWordWrap,
               en ? "OK: the cycle goes on.   NG: clamp and ejector held, alarm on." : "OK：周期继续。   NG：保持合模和顶针，输出报警。");
}

void mainScreenDiagram(QPainter& p, const QRectF& a, bool en)
{
    const QRectF screen(a.left() + 20, a.top() + 40, 740, 470);
    p.setPen(QPen(kSteelEdge, 3));
    p.setBrush(QColor(0x12, 0x19, 0x21));
    p.drawRoundedRect(screen, 8, 8);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            const QRectF v(screen.left() + 20 + i * 290, screen.top() + 20 + j * 185, 275, 170);
            mouldImage(p, v);
            // i is the column and j the row, so only the bottom-right view is NG.
            verdict(p, v, !(i == 1 && j == 1));
        }
    // Five blank buttons down the right edge stand for the button bar.
    for (int k = 0; k < 5; ++k)
        bevel(p, QRectF(screen.right() - 135, screen.top() + 20 + k * 72, 115, 56), 8, kSteelTop, kSteelBottom, kSteelEdge);
    // 16 lamps 36 pixels apart; mask 0x1A3 lights lamps 0, 1, 5, 7 and 8.
    lampRow(p, screen.left() + 40, screen.bottom() - 40, 16, 36, 0x1A3);
    p.setPen(kText);
    p.setFont(font(24));
    p.drawText(QRectF(a.left() + 20, screen.bottom() + 20, 740, 40), Qt::AlignLeft,
               en ? "Camera views, button bar and IO lamps" : "相机画面、按钮栏和IO指示灯");
}

// Seven steps 70 high at a 100-pixel pitch: each arrow runs from 4 to 26 pixels below its box,
// inside the 30-pixel gap. Starting at top + 80, the last box ends at top + 750, within the
// 840-pixel area.
void cycleDiagram(QPainter& p, const QRectF& a, bool en)
{
    const qreal y0 = a.top() + 80;
    const QStringList labels = en ? QStringList{"Mould open", "Delay", "Stage 1: product", "Ejector", "Delay", "Stage 2: mould", "Close"}
                                  : QStringList{"开模", "延时", "阶段1：产品", "顶针", "延时", "阶段2：模具", "合模"};
    for (int i = 0; i < labels.size(); ++i) {
        const QRectF r(a.left() + 200, y0 + i * 100, 400, 70);
        // Indices 2 and 5 are the two stages (green) and 1 and 4 their delays (slate), following
        // the order of the labels.
        const bool stage = i == 2 || i == 5;
        const bool delay = i == 1 || i == 4;
        if (stage)
            box(p, r, labels[i], kGood.darker(130), kGood.darker(220));
        else if (delay)
            box(p, r, labels[i], QColor(0x5d, 0x6b, 0x79), QColor(0x33, 0x3e, 0x49));
        else
            box(p, r, labels[i]);
        if (i + 1 < labels.size())
            arrow(p, QPointF(r.center().x(), r.bottom() + 4), QPointF(r.center().x(), r.bottom() + 26));
    }
}

// One sample of each shape over a mould image, each in its own colour: rectangle, circle, a ring
// as concentric circles of radius 80 and 40, and a four-corner polygon, in the caption's order.
void regionsDiagram(QPainter& p, const QRectF& a, bool en)
{
    const QRectF img(a.left() + 20, a.top() + 40, 740, 500);
    mouldImage(p, img);
    // No brush, so every shape is an outline and the image shows through.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x3c, 0xc8, 0xf0), 4));
    p.drawRect(QRectF(img.left() + 120, img.top() + 110, 200, 120));
    p.setPen(QPen(QColor(0xf1, 0xc2, 0x32), 4));
    p.drawEllipse(QPointF(img.left() + 560, img.top() + 170), 70, 70);
    p.setPen(QPen(QColor(0x2e, 0xd1, 0x73), 4));
    p.drawEllipse(QPointF(img.left() + 230, img.top() + 360), 80, 80);
    p.drawEllipse(QPointF(img.left() + 230, img.top() + 360), 40, 40);
    p.setPen(QPen(QColor(0xff, 0x8a, 0x65), 4));
    p.drawPolygon(QPolygonF({QPointF(img.left() + 460, img.top() + 300), QPointF(img.left() + 640, img.top() + 290),
                             QPointF(img.left() + 680, img.top() + 420), QPointF(img.left() + 500, img.top() + 440)}));
    p.setPen(kText);
    p.setFont(font(24));
    p.drawText(QRectF(img.left(), img.bottom() + 20, 740, 40), Qt::AlignLeft,
               en ? "Rectangle, circle, ring, polygon" : "矩形、圆形、圆环、多边形");
}

void templatesDiagram(QPainter& p, const QRectF& a, bool en)
{
    // Drawn from k = 3 down to 0 so the top-left card, k = 0, is painted last and lies on top;
    // each card is 28 pixels right and down of the one before.
    for (int k = 3; k >= 0; --k) {
        const QRectF r(a.left() + 40 + k * 28, a.top() + 60 + k * 28, 340, 230);
        p.setPen(QPen(kSteelEdge, 2));
        p.setBrush(QColor(0x20, 0x2a, 0x34));
        p.drawRect(r);
        mouldImage(p, r.adjusted(8, 8, -8, -8));
    }
    p.setPen(kText);
    p.setFont(font(26, true));
    p.drawText(QRectF(a.left() + 40, a.top() + 400, 420, 40), Qt::AlignCenter, en ? "Templates (good state)" : "模板（良好状态）");
    const QRectF live(a.left() + 480, a.top() + 150, 280, 190);
    mouldImage(p, live);
    verdict(p, live, true);
    p.setPen(kText);
    p.drawText(QRectF(live.left(), live.bottom() + 20, live.width(), 40), Qt::AlignCenter, en ? "Live image" : "实时图像");
    // Points left from just outside the live image, at its mid height (150 + 190 / 2 = 245),
    // toward the stack.
    arrow(p, QPointF(a.left() + 470, a.top() + 245), QPointF(a.left() + 440, a.top() + 245));
}

void accessDiagram(QPainter& p, const QRectF& a, bool en)
{
    const QStringList levels = en ? QStringList{"Advanced", "Primary", "Unlogged"} : QStringList{"高级", "初级", "未登录"};
    for (int i = 0; i < 3; ++i) {
        // Each tier is 140 pixels wider than the one above (360, 500, 640) and centred; the top
        // tier, Advanced, is amber.
        const qreal w = 360 + i * 140;
        const QRectF r(a.center().x() - w / 2, a.top() + 80 + i * 150, w, 110);
        box(p, r, levels[i], i == 0 ? kAmberTop : kSteelTop, i == 0 ? kAmberBottom : kSteelBottom);
    }
}

void alarmDiagram(QPainter& p, const QRectF& a, bool en)
{
    const QRectF view(a.left() + 40, a.top() + 40, 700, 460);
    mouldImage(p, view);
    verdict(p, view, false);
    p.setPen(QPen(kBad, 5));
    // Alpha 60 tints the marked area red but leaves the image visible under it.
    p.setBrush(QColor(0xe5, 0x3e, 0x3e, 60));
    p.drawRect(QRectF(view.left() + 430, view.top() + 270, 150, 110));
    p.setBrush(QColor(0xf1, 0xc2, 0x32));
    p.setPen(Qt::NoPen);
    // The yellow blob is centred in the red box: 430 + 150 / 2 = 505 and 270 + 110 / 2 = 325.
    p.drawEllipse(QPointF(view.left() + 505, view.top() + 325), 22, 16);
    p.setPen(kText);
    p.setFont(font(26, true));
    p.drawText(QRectF(a.left() + 40, view.bottom() + 20, 700, 80), Qt::AlignCenter | Qt::TextWordWrap,
               en ? "A part left in the mould: look before you go on." : "模具内有残留产品：先检查，再继续。");
}

void ioDiagram(QPainter& p, const QRectF& a, bool en)
{
    const QStringList rows = en ? QStringList{"Input: mould open", "Input: ejector back", "Input: safety door closed",
                                              "Output: clamping allowed", "Output: ejector allowed", "Output: alarm"}
                                : QStringList{"输入：开模到位", "输入：顶针退", "输入：安全门关", "输出：允许合模", "输出：允许顶针",
                                              "输出：报警"};
    // Six rows at a 95-pixel pitch with alternating shades; the text starts 90 pixels in, past the
    // single lamp at 45.
    for (int i = 0; i < rows.size(); ++i) {
        const QRectF r(a.left() + 60, a.top() + 60 + i * 95, 660, 75);
        p.setPen(QPen(kFieldEdge, 2));
        p.setBrush(i % 2 ? QColor(0x1a, 0x23, 0x2d) : QColor(0x22, 0x2d, 0x39));
        p.drawRoundedRect(r, 8, 8);
        p.setPen(kText);
        p.setFont(font(28));
        p.drawText(r.adjusted(90, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, rows[i]);
        // Only rows 0 and 3 (mould open, clamping allowed) show a lit lamp.
        lampRow(p, r.left() + 45, r.center().y(), 1, 0, i == 0 || i == 3 ? 1u : 0u);
    }
}

// The list order is the page order and the footer numbering, and the file-name prefixes repeat it.
// Inserting a page ahead of the alarm topic would move it from seventh place.
QList<Page> pages()
{
    return {
        {"01_overview.png",
         {"概述",
          {"本面板用一至八台相机保护注塑机的模具。", "注塑机通过IO板报告其周期状态（开模、顶针、安全门）。",
           "在每个检测阶段，面板等待该阶段的延时，从每台相机取图，并将您绘制的区域与存储的模板进行比较。",
           "OK：机器继续运行。NG：保持合模和顶针，并输出报警。", "参数、记录和统计数据保存在面板上；更改语言后需重启生效。"}},
         {"Overview",
          {"The panel guards the mould of the injection-moulding machine with one to eight cameras.",
           "The machine reports its cycle (mould open, ejector, safety door) through the IO board.",
           "At each detection stage the panel waits the stage delay, takes an image from every camera and compares the "
           "regions you drew with the stored templates.",
           "OK: the machine goes on. NG: the clamp and the ejector are held and the alarm output is set.",
           "Settings, records and statistics are kept on the panel; a new language applies after a restart."}},
         overviewDiagram},
        {"02_main_screen.png",
         {"主界面",
          {"每个相机画面显示实时图像、检测区域和最近一次的结果：绿色为OK，红色为NG。", "底部的指示灯显示机器输入和面板输出的状态。",
           "按钮栏用于打开区域编辑、系统设置、统计和本帮助。", "用画面左侧的圆形按钮缩放和平移画面；准星按钮恢复完整画面。"}},
         {"The main screen",
          {"Each camera view shows the live image, its regions and the last verdict: green OK, red NG.",
           "The lamps along the bottom show the machine inputs and the panel outputs.",
           "The button bar opens the region editor, the system settings, the statistics and this help.",
           "Zoom and pan a view with the round buttons at its left edge; the target button shows the whole picture again."}},
         mainScreenDiagram},
        {"03_detection_cycle.png",
         {"检测流程",
          {"阶段1（产品阶段）检查成型产品是否已离开模具。", "阶段2（模具阶段）在合模前检查模具是否为空。",
           "每个阶段有各自的触发输入和延时；延时结束后取图。", "只有所有启用相机的所有区域都在限值内，该阶段才判为OK。",
           "标准机型模式使用两个阶段，其他模式使用四个阶段。"}},
         {"The detection cycle",
          {"Stage 1, the product stage, checks that the moulded parts have left the mould.",
           "Stage 2, the mould stage, checks the empty mould before it closes again.",
           "Each stage has its own trigger input and delay; the image is taken when the delay has passed.",
           "A stage is OK only when every region of every enabled camera is within its limits.",
           "The standard machine mode uses two stages, the other modes four."}},
         cycleDiagram},
        {"04_regions.png",
         {"绘制检测区域",
          {"打开相机的区域编辑界面，选择检测阶段。", "在需要保护的位置绘制矩形、圆形、圆环或多边形。",
           "选择算法：缺陷、斑点、定位、黑色或白色面积、相似度、白色数量、温度、对齐或屏蔽区域。",
           "设置上下限；实时图像上测得的数值显示在旁边。", "保存后，区域按相机和阶段存储，从下一个周期起生效。"}},
         {"Drawing regions",
          {"Open the region editor of a camera and choose the stage.",
           "Draw a rectangle, circle, ring or polygon over the area to guard.",
           "Choose the algorithm: defect, spot, positioning, black or white area, similarity, white count, temperature, "
           "alignment or ignore area.",
           "Set its limits; the value measured on the live image is shown beside them.",
           "Save: the regions are stored for that camera and stage and apply from the next cycle."}},
         regionsDiagram},
        {"05_templates.png",
         {"模板",
          {"模板是良好状态的图像：模具空且干净，光照与生产时一致。", "更换模具、相机、镜头或光照后，请重新采样。",
           "每个阶段使用多张模板可覆盖正常波动；模板太少会导致误报。", "无人值守前，请先观察几个周期的检测结果。"}},
         {"Templates",
          {"Templates are images of the good state: the mould empty and clean, the light as in production.",
           "Resample after the mould, a camera, a lens or the lighting has changed.",
           "Several templates per stage cover normal variation; too few give false alarms.",
           "Watch the results of a few cycles before you leave the machine unattended."}},
         templatesDiagram},
        {"06_access_levels.png",
         {"权限等级",
          {"未登录：面板照常检测并显示结果，但不能修改设置。", "编辑区域、添加模板、停止检测或打开系统参数等会改变保护功能的操作需要登录。",
           "初级：使用操作员密码登录。高级：使用维修工程师的服务代码。", "无触摸超过注销时间，或触摸IO指示灯栏时，登录自动退出。",
           "每次更改都会连同当时的权限写入操作记录。"}},
         {"Access levels",
          {"Unlogged: the panel guards and shows its results; settings cannot be changed.",
           "Actions that change what the guard does (editing regions, adding templates, stopping detection, opening the "
           "system parameters) need a login.",
           "Primary: log in with the operator password. Advanced: the service code of the maintenance engineer.",
           "The login ends after the logout time without touches, or when you touch the IO lamp strip.",
           "Every change is written to the operation record with the level that made it."}},
         accessDiagram},
        {"07_alarm.png",
         {"报警处理",
          {"1. 到机器旁：合模和顶针已被保持，报警输出已打开。", "2. 查看相机画面中的红色区域：它们标出图像与模板不同的位置。",
           "3. 打开安全门，检查模具内是否有残留的产品、料头或嵌件，并将其清除。", "4. 关闭安全门。重新检测模具；只有确认模具已清空时才可跳过本模。",
           "5. 如属误报（光照、镜头脏污、产品变更），请清洁或重新采样，切勿猜测。", "模具内可能有异物时，切勿关闭保护继续生产。"}},
         {"Alarm: what to do",
          {"1. Go to the machine: the clamp and the ejector are held, the alarm output is on.",
           "2. Look at the red regions in the camera view: they mark where the image differs from the templates.",
           "3. Open the safety door and check the mould for parts, runners or inserts left behind; remove them.",
           "4. Close the door. Re-check the mould; skip this mould only when you are sure it is clear.",
           "5. If the alarm was false (light, a dirty lens, a changed part), clean or resample; never guess.",
           "Never run on with the guard switched off while something may be in the mould."}},
         alarmDiagram},
        {"08_io_maintenance.png",
         {"输入输出与维护",
          {"IO页面分配机器输入（开模、顶针、安全门）和输出（允许合模、允许顶针、报警）。", "输出极性和脉冲设置必须与机器接线一致。",
           "参数组为每套模具保存完整的设置和模板。", "数据和统计可从设置界面导出到U盘。",
           "日志保存在 cnt_net/workspace/LOG 下，供维修工程师查看。"}},
         {"Inputs, outputs and maintenance",
          {"The IO page assigns the machine inputs (mould open, ejector, door) and the outputs (clamping allowed, ejector allowed, alarm).",
           "Output polarity and pulse settings must match the machine's wiring.",
           "Parameter groups keep complete sets of settings and templates, one per mould.",
           "Data and statistics can be exported to a USB disk from the settings screen.",
           "Logs are kept under cnt_net/workspace/LOG for the service engineer."}},
         ioDiagram},
    };
}

// Paints one page in one language: background gradient, title and rule, the points, the diagram,
// and a footer with the panel name and "number / count".
QImage renderPage(const Page& page, int number, int count, bool english)
{
    const PageText& text = english ? page.en : page.zh;
    QImage img(1920, 1080, QImage::Format_RGB32);
    QPainter p;
    begin(p, img);
    QLinearGradient bg(0, 0, 0, 1080);
    bg.setColorAt(0, kPanelTop);
    bg.setColorAt(1, kPanelBottom);
    p.fillRect(img.rect(), bg);

    // Title to the right of the viewer's button band.
    p.setPen(kText);
    p.setFont(font(46, true));
    // The title box starts at x 660, 30 pixels right of the button band, and is 90 high, so the
    // rule at y 100 sits just below it.
    p.drawText(QRectF(660, 0, 1200, 90), Qt::AlignVCenter | Qt::AlignLeft, text.title);
    QLinearGradient rule(0, 0, 1920, 0);
    // The rule fades to alpha 30 at both ends and reaches the full accent 40 % of the way across.
    rule.setColorAt(0, QColor(kAccent.red(), kAccent.green(), kAccent.blue(), 30));
    rule.setColorAt(0.4, kAccent);
    rule.setColorAt(1, QColor(kAccent.red(), kAccent.green(), kAccent.blue(), 30));
    p.fillRect(QRectF(0, 100, 1920, 3), rule);

    // Points, each with a marker, wrapped in the text column.
    qreal y = kTextArea.top();
    p.setFont(font(english ? 34 : 36));
    for (const QString& point : text.points) {
        // Each point gets the height still left in the column; boundingRect measures its wrapped
        // height so the next point starts 34 pixels below it.
        const QRectF room(kTextArea.left() + 40, y, kTextArea.width() - 40, kTextArea.bottom() - y);
        const QRectF used = p.boundingRect(room, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, point);
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        // The 16-pixel marker is dropped 14 pixels to sit beside the first line of its point.
        p.drawRoundedRect(QRectF(kTextArea.left(), y + 14, 16, 16), 3, 3);
        p.setPen(kText);
        p.drawText(room, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, point);
        y += used.height() + 34;
    }

    // A page may carry no diagram, and the empty function is skipped.
    if (page.diagram)
        page.diagram(p, kDiagramArea, english);

    p.setFont(font(24));
    p.setPen(QColor(0x9f, 0xb3, 0xc8));
    p.drawText(QRectF(80, 1020, 800, 40), Qt::AlignLeft | Qt::AlignVCenter, english ? "Mould-guarding panel" : "模具保护面板");
    p.drawText(QRectF(1040, 1020, 800, 40), Qt::AlignRight | Qt::AlignVCenter, QString("%1 / %2").arg(number).arg(count));
    return img;
}

// Each page is rendered twice under the same file name, Chinese into help/ and English into
// help-en/. Because of ok &=, every page is still attempted after a failed save, and the generator
// fails if any save did.
bool makeHelp(const QDir& folder)
{
    const QList<Page> all = pages();
    bool ok = true;
    for (int i = 0; i < all.size(); ++i) {
        ok &= save(renderPage(all[i], i + 1, all.size(), false), folder, QString("help/") + all[i].file);
        ok &= save(renderPage(all[i], i + 1, all.size(), true), folder, QString("help-en/") + all[i].file);
    }
    return ok;
}

} // namespace

// Registered as "help"; that name sets its place in mkworkdir's name-ordered run.
MP_WORKDIR_GENERATOR(help, makeHelp);
