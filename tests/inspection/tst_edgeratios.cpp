#include "graymatchparts.h"

#include <QtTest>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

using namespace GrayMatchParts;

// The edge share reads the part's departure at each edge site, several sites
// at a time: each site's ratio is, to the bit, the one its own reading gives
// (the part brought to the samples' light at the site, the clipped ground's
// correction added where the frame clipped, the departure beyond the
// samples' range over the edge strength), whatever the count of sites, the
// light's tilt, the stretch of the correction and the sites' order, a NaN
// reading too. A site whose part reads at either end of the range departs by
// nothing.
class TstEdgeRatios : public QObject {
    Q_OBJECT

private slots:
    void sameAsOneSite_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("tilted");
        QTest::addColumn<int>("fill");   // 0 none, 1 over part of the region, 2 over all of it
        QTest::addColumn<bool>("shuffled");
        QTest::addColumn<bool>("unread");   // a third of the sites read NaN
        QTest::newRow("flat light, 23 sites") << 23 << false << 0 << false << false;
        QTest::newRow("tilted light, 64 sites") << 64 << true << 0 << false << false;
        QTest::newRow("clipped ground over part, 101 sites") << 101 << true << 1 << false << false;
        QTest::newRow("clipped ground over all, 42 sites") << 42 << true << 2 << false << false;
        QTest::newRow("sites in no order, 1000") << 1000 << true << 1 << true << false;
        QTest::newRow("one site short of a step, 3") << 3 << true << 1 << false << false;
        QTest::newRow("NaN readings, 40 sites") << 40 << true << 1 << false << true;
    }
    void sameAsOneSite()
    {
        QFETCH(int, count);
        QFETCH(bool, tilted);
        QFETCH(int, fill);
        QFETCH(bool, shuffled);
        QFETCH(bool, unread);
        cv::RNG rng(unsigned(count * 7 + fill));
        const cv::Size size(61, 47);
        cv::Mat part(size, CV_32FC1);
        rng.fill(part, cv::RNG::UNIFORM, 0.0, 255.0);
        Light light;
        light.a = 1.1;
        light.d = 3.0;
        if (tilted) {
            light.b = 0.07;
            light.c = -0.05;
            light.g = 2.5;
            light.h = -1.5;
        }
        MatchedSmooth smooth(part, light);
        if (fill > 0) {
            smooth.fillRect = fill == 2 ? cv::Rect(cv::Point(), size) : cv::Rect(9, 5, 30, 21);
            smooth.fill.create(smooth.fillRect.size(), CV_32FC1);
            rng.fill(smooth.fill, cv::RNG::UNIFORM, -40.0, 40.0);
        }
        std::vector<cv::Point> sites;
        for (int k = 0; k < count; ++k)
            sites.emplace_back(rng.uniform(0, size.width), rng.uniform(0, size.height));
        if (!shuffled)
            std::sort(sites.begin(), sites.end(), [](cv::Point a, cv::Point b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        if (unread)
            for (size_t i = 0; i < sites.size(); i += 3)
                part.at<float>(sites[i]) = std::numeric_limits<float>::quiet_NaN();
        std::vector<float> reads(sites.size());
        for (size_t i = 0; i < sites.size(); ++i)
            reads[i] = smooth.At(sites[i].y, sites[i].x, SideCoordinate(sites[i].y, size.height));
        // Below, within or above the range, or at either end of it.
        std::vector<cv::Vec3f> model(sites.size());
        for (size_t i = 0; i < sites.size(); ++i) {
            const float p = reads[i];
            const float strength = float(rng.uniform(0.5, 40.0));
            switch (i % 5) {
            case 0: model[i] = {strength, p - 20.f, p - 5.f}; break;
            case 1: model[i] = {strength, p + 3.f, p + 30.f}; break;
            case 2: model[i] = {strength, p - 1.f, p + 1.f}; break;
            case 3: model[i] = {strength, p, p + 2.f}; break;
            default: model[i] = {strength, p - 2.f, p}; break;
            }
        }
        std::vector<float> got(sites.size(), -1.f);
        EdgeRatios(smooth, sites, model, got.data());
        for (size_t i = 0; i < sites.size(); ++i) {
            const cv::Vec3f& m = model[i];
            const float p = reads[i];
            const float want = std::max(std::max(0.f, m[1] - p), p - m[2]) / m[0];
            if (std::memcmp(&want, &got[i], sizeof want) != 0)
                QFAIL(qPrintable(QString("site %1 (%2, %3): %4, its own reading gives %5")
                                     .arg(i).arg(sites[i].x).arg(sites[i].y)
                                     .arg(double(got[i]), 0, 'g', 9).arg(double(want), 0, 'g', 9)));
            if (i % 5 >= 2)
                QCOMPARE(got[i], 0.f);
        }
    }
};

QTEST_APPLESS_MAIN(TstEdgeRatios)
#include "tst_edgeratios.moc"
