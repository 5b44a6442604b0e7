#pragma once

#include <QDialog>

struct ProgramObjects;
class QListWidget;

// "Channel Preview": the channels to test, read only, with the one under test selected.
class frmChanPreview : public QDialog {
    Q_OBJECT
public:
    frmChanPreview(ProgramObjects& objects, QWidget* parent = nullptr);
    static void Run(ProgramObjects& objects, QWidget* parent);

    // "B12   HPR400": the prefix, the number, three spaces and the type name.
    static QString PreviewLine(int16_t number, int32_t freqType);

private:
    QListWidget* m_list = nullptr;
};
