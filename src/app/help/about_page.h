#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;

// The "About" tab: the application's name, version and features, with links to the user manual
// and the support page. It has no state; rebuild() re-applies the language and the colours.
class AboutPage : public QWidget {
    Q_OBJECT
public:
    explicit AboutPage(QWidget* parent = nullptr);

    // The fourteen features in their order: the first seven form the left column.
    static const QStringList& keyFeatures();
    // The introductory paragraph, indented with seven no-break spaces.
    static QString introductionText();

    QLabel* nameLabel() const { return m_name; }
    QLabel* versionLabel() const { return m_version; }
    QLabel* introductionLabel() const { return m_intro; }
    QLabel* creditsLabel() const { return m_credits; }
    QPushButton* userManualLink() const { return m_manualLink; }
    QPushButton* supportLink() const { return m_supportLink; }
    // The feature labels of one column (0 = left, 1 = right), top to bottom.
    QList<QLabel*> featureLabels(int column) const;

public slots:
    void rebuild();

private:
    void openUserManual();
    void openSupport();

    QLabel* m_icon;
    QLabel* m_name;
    QLabel* m_version;
    QPushButton* m_manualLink;
    QPushButton* m_supportLink;
    QLabel* m_intro;
    QLabel* m_featuresHeading;
    QList<QLabel*> m_features[2];
    QLabel* m_credits;
};
