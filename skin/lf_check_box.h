#pragma once
// The skin's ordinary check box: the shared 12-frame check-box strip, not a radio box.
#include "skin/som_check_box.h"
#include "skin/som_skin.h"

namespace skin {

class CLFCheckBox : public CSomCheckBox {
public:
    CLFCheckBox() : CSomCheckBox(&Skin().checkBoxStrip, false) {}
};

}  // namespace skin
