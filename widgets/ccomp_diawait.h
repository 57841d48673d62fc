#pragma once
// A 64 x 64 busy indicator that runs one job on the global thread pool while
// it is shown: built (the job starts), exec()'d until the job has returned
// (result 1), destroyed (waiting for the job if it still runs). The job must
// not touch widgets; its results are read after exec().
#include <QDialog>
#include <QFuture>
#include <functional>

class CComp_DiaWait : public QDialog {
    Q_OBJECT
public:
    CComp_DiaWait(std::function<void()> job, QWidget* parent = nullptr);
    ~CComp_DiaWait() override;

    // Returns at once with 1 when the job has already finished.
    int exec() override;
    bool jobFinished() const { return m_done; }

public slots:
    void finish();

private:
    std::function<void()> m_job;
    QFuture<void> m_future;
    bool m_done = false;
};
