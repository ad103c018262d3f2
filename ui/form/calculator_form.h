// The calculator's values, their exchange with the controls and the
// Calculate command, without any window.
#pragma once

#include <string>

#include "ui/form/data_exchange.h"
#include "ui/form/form_controls.h"
#include "ui/form/option_type.h"

namespace tavrix {

// The calculator dialog of each toolkit derives from this and supplies the
// controls.
class CalculatorForm {
public:
    virtual ~CalculatorForm() = default;

    // Reads every control into its member (true) or writes every member into
    // its control (false). A read stops at the first bad field, after its
    // message, and returns false; a write always succeeds.
    bool UpdateData(FormControls& controls, bool saveAndValidate = true);

    // What the window does as it opens, once its controls exist: fills the
    // option-type list, one entry per option type, and writes the form with
    // the default type selected.
    void InitControls(FormControls& controls);

    // Reads the form, finds the implied volatility of the selected option
    // type and shows it in the result box. When the read fails nothing is
    // calculated and nothing the user typed is overwritten.
    void OnCalculate(FormControls& controls);

    double m_spotPrice = 263.95;
    double m_strikePrice = 250.0;
    std::string m_impliedVolatility;
    double m_riskFreeRate = 0.34;
    double m_days = 17.0;
    double m_optionPrice = 17.54;
    int m_optionType = kDefaultOptionType;

protected:
    // The fields in their fixed exchange order; reading stops at the first
    // that fails.
    virtual bool DoDataExchange(DataExchange& dx);
};

}  // namespace tavrix
