// The calculator form's exchange order, its opening and its Calculate
// command.
#include "ui/form/calculator_form.h"

#include "core/input_ranges.h"
#include "core/number_text.h"
#include "pricing/pricing.h"
#include "ui/form/resource_ids.h"

namespace tavrix {

bool CalculatorForm::UpdateData(FormControls& controls, bool saveAndValidate)
{
    DataExchange dx(controls, saveAndValidate);
    return DoDataExchange(dx);
}

bool CalculatorForm::DoDataExchange(DataExchange& dx)
{
    return dx.Number(IDC_SPOT_PRICE, m_spotPrice, kPriceRange) &&
           dx.Number(IDC_STRIKE_PRICE, m_strikePrice, kPriceRange) &&
           dx.Text(IDC_IMPLIED_VOLATILITY, m_impliedVolatility) &&
           dx.Number(IDC_RISK_FREE_RATE, m_riskFreeRate, kRateRange) && dx.Number(IDC_DAYS, m_days, kDaysRange) &&
           dx.Number(IDC_OPTION_PRICE, m_optionPrice) && dx.ListIndex(IDC_OPTION_TYPE, m_optionType);
}

void CalculatorForm::InitControls(FormControls& controls)
{
    // In index order; the list is sorted, and the names sort the same way,
    // so each lands at its own OptionType.
    for (std::string_view name : kOptionTypeNames)
        controls.AddListString(IDC_OPTION_TYPE, name);
    m_optionType = kDefaultOptionType;
    UpdateData(controls, false);
}

void CalculatorForm::OnCalculate(FormControls& controls)
{
    // A failed read has already told the user and selected the bad box;
    // going on would overwrite what was typed in the boxes after it.
    if (!UpdateData(controls, true))
        return;

    double sigma = 0.0;
    if (m_optionType == Call)
        sigma = ImpliedVolatilityCall(m_strikePrice, m_spotPrice, m_days, m_optionPrice, m_riskFreeRate);
    else if (m_optionType == Put)
        sigma = ImpliedVolatilityPut(m_strikePrice, m_spotPrice, m_days, m_optionPrice, m_riskFreeRate);

    m_impliedVolatility = WritePercent(sigma);
    UpdateData(controls, false);
}

}  // namespace tavrix
