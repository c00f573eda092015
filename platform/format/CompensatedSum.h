#pragma once

#include <cmath>

namespace qelvan::format {

/// Compensated (Neumaier) summation: a footer over many rows should not
/// drift off the rounding boundary its two decimals are taken at.
class CompensatedSum {
public:
    void add(double x)
    {
        const double t = m_sum + x;
        if (std::fabs(m_sum) >= std::fabs(x))
            m_carry += (m_sum - t) + x;
        else
            m_carry += (x - t) + m_sum;
        m_sum = t;
    }
    double value() const { return m_sum + m_carry; }

private:
    double m_sum = 0.0;
    double m_carry = 0.0;
};

} // namespace qelvan::format
