// Region proposals from two templates.
#include "regionproposal.h"

#include <QtTest>
#include <opencv2/imgproc.hpp>

class TstRegionProposal : public QObject {
    Q_OBJECT

private slots:
    void nothingFromAlikeTemplates_data()
    {
        QTest::addColumn<int>("isolatedPixels");
        QTest::newRow("identical") << 0;
        QTest::newRow("single pixels differ") << 40;
    }
    void nothingFromAlikeTemplates()
    {
        QFETCH(int, isolatedPixels);
        cv::Mat a(240, 320, CV_8UC1, cv::Scalar(100));
        cv::Mat b = a.clone();
        for (int k = 0; k < isolatedPixels; ++k)
            b.at<uchar>(10 + (k * 37) % 220, 10 + (k * 53) % 300) = 255;
        RegionProposal p;
        QVERIFY(!proposeRegion(a, b, &p));
        QVERIFY(p.polygon.empty());
    }

    // One blob: a polygon about 25 px outside it, and a sensitivity of about
    // a fifth of the mean difference over the differing pixels.
    void oneBlob()
    {
        cv::Mat a(400, 400, CV_8UC1, cv::Scalar(100));
        cv::Mat b = a.clone();
        const cv::Rect blob(150, 160, 80, 60);
        b(blob).setTo(200);
        RegionProposal p;
        QVERIFY(proposeRegion(a, b, &p));
        QVERIFY(p.polygon.size() >= 3);
        const cv::Rect box = cv::boundingRect(p.polygon);
        QVERIFY2(qAbs(box.x - (blob.x - 25)) <= 10 && qAbs(box.y - (blob.y - 25)) <= 10,
                 qPrintable(QString("%1,%2").arg(box.x).arg(box.y)));
        QVERIFY(qAbs(box.br().x - (blob.br().x + 25)) <= 10 && qAbs(box.br().y - (blob.br().y + 25)) <= 10);
        // Every blob pixel lies inside the proposal.
        for (cv::Point c : {blob.tl(), blob.br() - cv::Point(1, 1), cv::Point(blob.x, blob.br().y - 1)})
            QVERIFY(cv::pointPolygonTest(p.polygon, c, false) > 0);
        // Only the blob differs (by 100): about 0.2 * 100.
        QVERIFY2(p.sensitivity >= 19 && p.sensitivity <= 20, qPrintable(QString::number(p.sensitivity)));
    }

    void refusesMismatchedImages()
    {
        RegionProposal p;
        QVERIFY(!proposeRegion(cv::Mat(10, 10, CV_8UC1), cv::Mat(12, 10, CV_8UC1), &p));
        QVERIFY(!proposeRegion(cv::Mat(), cv::Mat(), &p));
    }
};

QTEST_GUILESS_MAIN(TstRegionProposal)
#include "tst_regionproposal.moc"
