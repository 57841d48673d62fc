/*
 * Checks that SpectrumMatch's score map matches a zero-mean normalised correlation summed directly
 * in double precision to within 1e-4, stays close to OpenCV's TM_CCOEFF_NORMED, and peaks where
 * the template was cut out. Exact builds the reference map. asOpenCv runs templates of several
 * sizes, one as large as the image, and a scene with a flat patch. flatTemplate tries a constant
 * template.
 */
#include "spectrummatch.h"
#include "synthscene.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

// The coarse search's correlation must score every place as the zero-mean
// normalised correlation does, worked out exactly, and as OpenCV's own does
// within its rounding.
class TstSpectrumMatch : public QObject {
    Q_OBJECT

    // The score at every place, summed directly in double precision.
    static cv::Mat Exact(const cv::Mat& img, const cv::Mat& t)
    {
        cv::Mat tz;
        // Subtracting the mean while converting makes the template zero-mean, so tn is the norm
        // the scores divide by.
        t.convertTo(tz, CV_64F, 1.0, -cv::mean(t)[0]);
        const double tn = cv::norm(tz);
        // One score per top-left place: a 193x114 image and a 20x15 template give 174 columns by
        // 100 rows.
        cv::Mat out(img.rows - t.rows + 1, img.cols - t.cols + 1, CV_32F);
        for (int y = 0; y < out.rows; ++y)
            for (int x = 0; x < out.cols; ++x) {
                cv::Mat w;
                img(cv::Rect(x, y, t.cols, t.rows)).convertTo(w, CV_64F);
                w -= cv::mean(w)[0];
                const double wn = cv::norm(w);
                // A flat window has zero norm, so it scores 0 rather than dividing by zero.
                out.at<float>(y, x) = wn * tn > 1e-9 ? float(w.dot(tz) / (wn * tn)) : 0.f;
            }
        return out;
    }

private slots:
    void asOpenCv_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QRect>("templ");
        QTest::addColumn<bool>("flatPatch");   // a flat patch in the image
        QTest::newRow("small template") << QSize(193, 114) << QRect(40, 30, 20, 15) << false;
        QTest::newRow("most of the image") << QSize(193, 114) << QRect(10, 10, 170, 95) << false;
        QTest::newRow("odd sizes") << QSize(131, 97) << QRect(7, 3, 89, 50) << false;
        QTest::newRow("as large as the image") << QSize(120, 80) << QRect(0, 0, 120, 80) << false;
        QTest::newRow("flat windows") << QSize(193, 114) << QRect(30, 20, 30, 20) << true;
    }
    void asOpenCv()
    {
        QFETCH(QSize, image);
        QFETCH(QRect, templ);
        QFETCH(bool, flatPatch);
        cv::Mat img = synth::Noisy(synth::Scene(image.width(), image.height(), 11), 2.0, 3);
        if (flatPatch)
            img(cv::Rect(100, 40, 80, 60)).setTo(90);
        const cv::Mat t = img(cv::Rect(templ.x(), templ.y(), templ.width(), templ.height())).clone();
        cv::Mat ours, theirs;
        SpectrumMatch(img).Match(t, ours);
        cv::matchTemplate(img, t, theirs, cv::TM_CCOEFF_NORMED);
        QCOMPARE(ours.size(), theirs.size());
        const cv::Mat exact = Exact(img, t);
        const double off = cv::norm(ours, exact, cv::NORM_INF), theirsOff = cv::norm(theirs, exact, cv::NORM_INF);
        qInfo("off the exact score: ours %.2g, OpenCV's %.2g", off, theirsOff);
        QVERIFY(off < 1e-4);
        // Both maps stray from the exact one, so ours may differ from OpenCV's by up to OpenCV's
        // own error, plus ours.
        QVERIFY(cv::norm(ours, theirs, cv::NORM_INF) < 2 * theirsOff + 1e-4);
        cv::Point at;
        cv::minMaxLoc(ours, nullptr, nullptr, nullptr, &at);
        // The template is a copy of part of the image, so the best score must sit at that part's
        // top-left corner.
        QCOMPARE(at, cv::Point(templ.x(), templ.y()));
    }

    // A flat template scores alike everywhere, as OpenCV's does.
    void flatTemplate()
    {
        const cv::Mat img = synth::Scene(160, 120, 5);
        cv::Mat ours;
        SpectrumMatch(img).Match(cv::Mat(30, 40, CV_8UC1, cv::Scalar(77)), ours);
        // Places are (160-40+1) by (120-30+1).
        QCOMPARE(ours.size(), cv::Size(121, 91));
        // Every place must score exactly 1.
        QCOMPARE(cv::norm(ours, cv::Mat(ours.size(), CV_32F, cv::Scalar(1)), cv::NORM_INF), 0.0);
    }
};

QTEST_APPLESS_MAIN(TstSpectrumMatch)
#include "tst_spectrummatch.moc"
