// The runtime's spin button: a number field with up and down arrows within
// numeric limits. `endSpin` runs after the value was spun (an arrow clicked
// and released, an arrow or page key, the wheel); typed digits run only the
// keyboard callback.
#pragma once

#include <optional>

#include "gui/XbpEntryField.h"

namespace rt {

class XbpSpinButton : public XbpEntryField {
    RT_CLASS(XbpSpinButton, XbpEntryField)
public:
    bool padWithZeros = false;  // leading zeros up to the width of the upper limit
    bool fastSpin = false;      // the arrows speed up while held
    // A field that shows the value instead of the spin button's own.
    PartRef master;
    Callback endSpin;

    void setNumLimits(int min, int max);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }

    // With a number: shows it, kept within the limits. Without: the number dataLink gives.
    bool setData(const Value& value = {});
    // The value; written through dataLink when there is one. Answers the last
    // value after the spin button was destroyed.
    int getData();
    // The value as typed so far (the limits not yet applied).
    int editBuffer() const;

    void handleEvent(int nEvent, const Value& mp1, const Value& mp2) override;

protected:
    Value shownData() override;
    void doDestroy() override;
    detail::WidgetRef createWidget(detail::WidgetRef parentWidget) override;
    bool keyPressed(int key) override;
    bool buttonDown(MouseButton button, Point at, bool doubleClick) override;
    bool buttonUp(MouseButton button, Point at) override;
    bool wheelTurned(Point at, int delta) override;

private:
    void showInMaster();
    // Steps the value; answers the new value if it changed.
    std::optional<int> spin(int steps);
    // Ends what the user spun: clears the mark, answers the value if there was a spin.
    std::optional<int> endUserSpin();
    int m_min = 0, m_max = 100;
    int m_value = 0;  // kept in step with the widget; survives destroy()
    bool m_spunByUser = false;
};

}  // namespace rt
