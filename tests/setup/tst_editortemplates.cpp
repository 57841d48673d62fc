// Templates in the region editor on a real main window: browsing, deleting
// one (never slot 0), adding a recent NG frame (lowest free slot, or the
// oldest template file but never "template0.bmp"), a template that cannot be
// written, the resample's deletion of all, and the file times shown.
#include "modalscript.h"
#include "panelfixture.h"
#include "panelrecords.h"
#include "colorbutton.h"
#include "combobox.h"
#include "drawroiwidget.h"
#include "network.h"
#include "panelstyle.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>
#include <cstring>

using namespace panel;

namespace {


void setTime(const QString& path, const QDateTime& t)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(t, QFileDevice::FileModificationTime));
}

} // namespace

class TstEditorTemplates : public QObject {
    Q_OBJECT

    Folder* folder = nullptr;
    // The main window, its region editor and the first camera's view; build and addRefusals set
    // them.
    MoJuWizard* w = nullptr;
    DrawROIWidget* e = nullptr;
    CammerWidget* v = nullptr;
    // Bodies of the template-list synchronisation reports, collected by the connection made in
    // init.
    QList<QJsonObject> syncs;
    QMetaObject::Connection watch;

    // Stores a five-template limit, standard mode and stages 0 and 1 in use before the window is
    // built, then checks that the global limit came from those parameters.
    void build(int cameras)
    {
        folder->editParams([](WizardPara& p) {
            p.tempNum = 5;
            p.machineMode = MachineMode::Standard;
            p.isDetectUsed[0] = p.isDetectUsed[1] = 1;
            p.isPswUsed = 0;
        });
        FakeCamera::install(cameras, 64, 48);
        w = buildWindow();
        e = w->drawROIWidget;
        v = w->cammerWidget[0];
        QCOMPARE(gTempNum, 5);
    }
    // Slots 0..n-1 of stage 0 hold templates of grey n*10 + k, with files.
    void fill(int n)
    {
        // Slot k gets grey 10*n + k; for example, fill(5) gives slot 0 grey 50 and slot 4 grey 54,
        // and fullLibrary relies on the 50.
        for (int k = 0; k < n; ++k) {
            std::memset(v->takeTemplateSlot(0, k), 10 * n + k, size_t(v->frameBytes));
            v->templateValid[0][size_t(k)] = 1;
            QVERIFY(v->SaveTemplate(0, k));
        }
        // The count is set once, after all n slots are valid and saved.
        v->templateCount[0] = n;
    }
    QString file(int k) { return v->stageFile(0, QStringLiteral("template%1.bmp").arg(k)); }

private slots:
    void initTestCase() { initProcess(); }
    void init()
    {
        // English, the language of the literal record texts compared below.
        gLan = 1;
        folder = new Folder;
        QVERIFY(folder->ok());
        syncs.clear();
        // Only the template-list path is kept, and a nested "body" object is stored in place of
        // the whole report when there is one.
        watch = QObject::connect(QAM_NETMN::getInstance(), &QAM_NETMN::reportMade, [this](const QString& path, const QJsonObject& body) {
            if (path == "/inline/bymain/synctemplist")
                syncs << (body.value("body").isObject() ? body.value("body").toObject() : body);
        });
    }
    void cleanup()
    {
        // Each init connects again, so without this disconnect the connections would pile up and
        // each report would be recorded once per earlier test.
        QObject::disconnect(watch);
        if (w)
            destroyWindow(w);
        delete folder;
        folder = nullptr;
    }

    // The file time is shown as "yyyy-MM-dd hh.mm.ss"; a slot with no file leaves the text empty.
    void templateTime()
    {
        build(1);
        fill(1);
        setTime(file(0), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
        DrawROIWidget::GetTempTIme(0, 0, 0);
        QCOMPARE(gTempTime, QString("2024-01-02 03.04.05"));
        // Only slot 0 was filled, so slot 3 has no file, and the text is cleared rather than kept
        // from the call before.
        DrawROIWidget::GetTempTIme(0, 0, 3);
        QCOMPARE(gTempTime, QString());
    }

    void deleteOne()
    {
        build(1);
        fill(5);
        // The resample screen on stage 0 makes Reset open the editor on the stage's templates.
        w->screenState = ScreenState::Resample;
        w->curStage = 0;
        e->Reset(false);
        QVERIFY(editorReady(e));
        QCOMPARE(gSource, EditorSource::Template);
        QCOMPARE(w->editDetect, 0);
        // Later checks compare only the records added after this point.
        const int records = recordTexts().size();
        // Slot 0 is refused.
        {
            // The box is answered yes, and slot 0's file still stays on the disk.
            ModalScript boxes({true});
            QTest::mouseClick(e->btnTempDelete, Qt::LeftButton);
            QCOMPARE(boxes.asked, QStringList{PanelStyle::message(Msg::IfYouWantToDeleteTheFirst)});
        }
        QVERIFY(QFile::exists(file(0)));
        // Three Next clicks from slot 0 show slot 3.
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(e->btnTempNext, Qt::LeftButton);
        QCOMPARE(v->templateShown, 3);
        {
            ModalScript boxes({true});
            QTest::mouseClick(e->btnTempDelete, Qt::LeftButton);
            QCOMPARE(boxes.asked, QStringList{PanelStyle::message(Msg::BeSureToDeleteTheCurrentTemplate)});
        }
        QVERIFY(!QFile::exists(file(3)));
        QCOMPARE(v->templateValid[0][3], 0);
        // Deleting slot 3 takes the count from 5 to 4, and the view moves on to slot 4, the next
        // valid slot.
        QCOMPARE(v->templateCount[0], 4);
        QCOMPARE(v->templateShown, 4);
        // The record counts from 1: camera 0 is "Camera 1" and slot 3 is "the 4 template".
        QCOMPARE(recordTexts().mid(records), QStringList{"Camera 1 has deleted the 4 template "});
        QVERIFY(e->isRetrain[0]);
        // Next from slot 4 wraps round to slot 0, and Last from slot 4 skips the deleted slot 3
        // and lands on slot 2.
        QTest::mouseClick(e->btnTempNext, Qt::LeftButton);
        QCOMPARE(v->templateShown, 0);
        QTest::mouseClick(e->btnTempLast, Qt::LeftButton);
        QCOMPARE(v->templateShown, 4);
        QTest::mouseClick(e->btnTempLast, Qt::LeftButton);
        QCOMPARE(v->templateShown, 2);
    }

    // A full library: the oldest template file with a slot number, never
    // slot 0; a slot beyond the library is deleted and the last slot used.
    void fullLibrary_data()
    {
        // The template files that remain, oldest first by modification time, then the slot that
        // should take the new frame and a file that should be removed.
        QTest::addColumn<QStringList>("oldestFirst");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("gone");
        // template0.bmp is the oldest but is never replaced, so the next oldest, template2.bmp,
        // gives slot 2.
        QTest::newRow("base template oldest") << QStringList{"template0.bmp", "template2.bmp", "template1.bmp"} << 2 << "";
        // A name without a slot number is passed over, as is template0.bmp, so template3.bmp gives
        // slot 3.
        QTest::newRow("foreign name oldest") << QStringList{"template_old.bmp", "template0.bmp", "template3.bmp"} << 3
                                             << "";
        // Slot 7 lies beyond the five-slot library, so its file is removed and the last slot, 4,
        // is used.
        QTest::newRow("slot beyond the library") << QStringList{"template7.bmp", "template1.bmp"} << 4
                                                 << "template7.bmp";
        // With nothing but the base template there is no slot to reuse, and slot 4, the last, is
        // taken.
        QTest::newRow("only the base template") << QStringList{"template0.bmp"} << 4 << "";
    }
    void fullLibrary()
    {
        QFETCH(QStringList, oldestFirst);
        QFETCH(int, slot);
        QFETCH(QString, gone);
        build(1);
        fill(5);
        // With an empty name, stageFile gives the stage folder itself.
        QDir dir(v->stageFile(0, QString()));
        // fill made template0..4.bmp; only the files that the row lists are kept.
        for (const QString& name : dir.entryList({"template*"}, QDir::Files))
            if (!oldestFirst.contains(name))
                QVERIFY(dir.remove(name));
        // Listed files that fill did not make, such as template_old.bmp or template7.bmp, are
        // created as grey-1 pictures.
        for (const QString& name : oldestFirst) {
            if (QFile::exists(dir.filePath(name)))
                continue;
            QImage foreign(v->imageWidth, v->imageHeight, QImage::Format_Grayscale8);
            foreign.fill(1);
            QVERIFY(foreign.save(dir.filePath(name), "BMP"));
        }
        const QDateTime base(QDate(2024, 5, 1), QTime(8, 0));
        // The files are one minute apart in list order, so the first one listed is the oldest.
        for (int i = 0; i < oldestFirst.size(); ++i)
            setTime(dir.filePath(oldestFirst[i]), base.addSecs(60 * i));
        // A recent NG frame of grey 200, shown with the Recent NG source.
        v->ngHistory[0][0].assign(size_t(v->frameBytes), 200);
        v->ngHistoryCount[0] = 1;
        w->screenState = ScreenState::Resample;
        w->curStage = 0;
        e->Reset(false);
        QVERIFY(editorReady(e));
        e->setSource(EditorSource::RecentNg);
        const int records = recordTexts().size();
        ModalScript yes({true});
        QTest::mouseClick(e->btnAddTemp, Qt::LeftButton);
        QCOMPARE(yes.asked, QStringList{PanelStyle::message(Msg::BeSureToAddToTheTemplate)});
        // The chosen slot now holds the NG frame's grey 200, while slot 0 keeps fill's grey 50.
        QCOMPARE(int(v->templateSlot(0, slot)[0]), 200);
        QCOMPARE(int(v->templateSlot(0, 0)[0]), 50);
        // The library was full, so the new frame replaces a slot and the count stays at 5.
        QCOMPARE(v->templateCount[0], 5);
        QCOMPARE(qGray(QImage(file(slot)).pixel(0, 0)), 200);
        if (oldestFirst.contains("template0.bmp"))
            QCOMPARE(qGray(QImage(file(0)).pixel(0, 0)), 50);
        if (!gone.isEmpty())
            QVERIFY(!dir.exists(gone));
        QCOMPARE(recordTexts().mid(records), QStringList{"Camerar 1 added a template"});
        // One synchronisation is reported, for camera 0 and stage 0.
        QCOMPARE(syncs.size(), 1);
        QCOMPARE(syncs[0].value("cameraId").toInt(), 0);
        QCOMPARE(syncs[0].value("detectId").toInt(), 0);
        QVERIFY(e->isRetrain[0]);
    }

    // A template that cannot be written is not added: slot, count, record
    // and synchronisation stay, and the operator is told.
    void failedWrite()
    {
        build(1);
        fill(2);
        // With a directory in place of template2.bmp, saving into slot 2 fails.
        QVERIFY(QDir().mkpath(file(2))); // a folder where the file would go
        v->ngHistory[0][0].assign(size_t(v->frameBytes), 200);
        v->ngHistoryCount[0] = 1;
        w->screenState = ScreenState::Resample;
        w->curStage = 0;
        e->Reset(false);
        QVERIFY(editorReady(e));
        e->setSource(EditorSource::RecentNg);
        const int records = recordTexts().size();
        ModalScript boxes({true, true});
        QTest::mouseClick(e->btnAddTemp, Qt::LeftButton);
        // Two boxes are answered: the add confirmation, then the file error.
        QCOMPARE(boxes.asked, (QStringList{PanelStyle::message(Msg::BeSureToAddToTheTemplate), PanelStyle::message(Msg::RegionalParameterFileErrorPleaseRestoreThe)}));
        QCOMPARE(v->templateValid[0][2], 0);
        QCOMPARE(v->templateCount[0], 2);
        QCOMPARE(recordTexts().mid(records), QStringList());
        QCOMPARE(syncs.size(), 0);
        QVERIFY(!e->isRetrain[0]);
    }

    void addRefusals()
    {
        // With a limit of one, the add below is refused with the maximum-number warning, the only
        // box asked.
        folder->editParams([](WizardPara& p) { p.tempNum = 1; });
        FakeCamera::install(1, 64, 48);
        w = buildWindow();
        e = w->drawROIWidget;
        w->screenState = ScreenState::Resample;
        e->Reset(false);
        QVERIFY(editorReady(e));
        e->setSource(EditorSource::RecentNg);
        ModalScript boxes({true});
        e->SlotAddTemp();
        QCOMPARE(boxes.asked, QStringList{PanelStyle::message(Msg::WarningTheMaximumTemplateNumberIs1)});
    }

    void deleteAllForTheResample()
    {
        // Two cameras, each with two stages of three saved templates and an ignore-point file.
        build(2);
        for (int c = 0; c < 2; ++c) {
            CammerWidget* view = w->cammerWidget[c];
            for (int s = 0; s < 2; ++s) {
                for (int k = 0; k < 3; ++k) {
                    std::memset(view->takeTemplateSlot(s, k), 9, size_t(view->frameBytes));
                    view->templateValid[s][size_t(k)] = 1;
                    QVERIFY(view->SaveTemplate(s, k));
                }
                view->templateCount[s] = 3;
                view->SaveIgnorePoint(s);
            }
        }
        const int records = recordTexts().size();
        // Stage 0 is resampled; stage 1, switched off, gets no new template.
        gpWPara->isDetectUsed[0] = 1;
        gpWPara->isDetectUsed[1] = 0;
        // After the delete-all, each stage's count is 1 and slot 1 is invalid, and the ignore
        // point stays.
        e->SlotTempDeleteAll();
        const QStringList oldSet{"template0.bmp", "template1.bmp", "template2.bmp"};
        for (int c = 0; c < 2; ++c) {
            CammerWidget* view = w->cammerWidget[c];
            for (int s = 0; s < 2; ++s) {
                QDir dir(view->stageFile(s, QString()));
                // The resampled stage's old set stays on the disk, whole,
                // until its new template is there.
                QCOMPARE(dir.entryList({"template*"}, QDir::Files), s == 0 ? oldSet : QStringList());
                QVERIFY(dir.exists("ignorepoint.bmp"));
                QCOMPARE(view->templateCount[s], 1);
                QCOMPARE(view->templateValid[s][1], 0);
            }
            // Saving the retrain image for stage 0 replaces the kept old set with template0.bmp
            // alone.
            view->SaveReTrainImage(0);
            QCOMPARE(QDir(view->stageFile(0, QString())).entryList({"template*"}, QDir::Files),
                     QStringList{"template0.bmp"});
            QCOMPARE(view->templateCount[0], 1);
        }
        // One report covers all four camera/stage pairs, cameras [0,0,1,1] against stages
        // [0,1,0,1]; on failure QVERIFY2 prints the whole JSON.
        QCOMPARE(syncs.size(), 1);
        QVERIFY2(syncs[0].value("cameraId").toArray() == (QJsonArray{0, 0, 1, 1}),
                 QJsonDocument(syncs[0]).toJson().constData());
        QCOMPARE(syncs[0].value("detectId").toArray(), (QJsonArray{0, 1, 0, 1}));
        // One record for the whole deletion, not one per camera or stage.
        QCOMPARE(recordTexts().mid(records), QStringList{"Delete all templates"});
    }
};

QTEST_MAIN(TstEditorTemplates)
#include "tst_editortemplates.moc"
