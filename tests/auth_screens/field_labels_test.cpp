// Every field of the sign-in forms keeps a visible label once text is typed
// into it, so that fields that look alike (two hidden passwords) stay apart.
#include "auth_screens_fixture.h"

#include "support/screen_checks.h"
#include "vantrel_pantrix/app.h"

#include <algorithm>

namespace {

struct LabelledField {
    const char* location;
    const char* field;
    const char* label;
};

const LabelledField fields[] = {
    {"/login", "login-email", "Email"},
    {"/login", "login-password", "Password"},
    {"/register", "register-email", "Email"},
    {"/register", "register-password", "Password (min 8 characters)"},
    {"/register", "register-confirm", "Confirm password"},
};

TEST_F(AuthScreens, EveryFieldKeepsItsLabelAboveItWhenFilled)
{
    for (const LabelledField& f : fields) {
        SCOPED_TRACE(f.field);
        app->go(QString::fromLatin1(f.location));
        ui.settle();
        ui.type(QString::fromLatin1(f.field), "abc@example.com");
        QQuickItem* field = ui.visibleItem(QString::fromLatin1(f.field));
        ASSERT_TRUE(field);
        ASSERT_EQ(field->property("text").toString(), "abc@example.com");
        const QRectF box = ui.sceneRect(field);

        // The label is the nearest text above the field, over its left part.
        const auto labels = visibleTexts(ui, QString::fromUtf8(f.label));
        const bool above = std::any_of(labels.begin(), labels.end(), [&](QQuickItem* label) {
            const QRectF l = ui.sceneRect(label);
            return l.bottom() <= box.top() + 1 && l.bottom() >= box.top() - 16 && l.left() >= box.left() - 1
                   && l.left() < box.center().x();
        });
        EXPECT_TRUE(above) << "no visible label \"" << f.label << "\" just above the filled field";
    }
}

} // namespace
