#pragma once

// What the settings object needs of the theme: its lifetime and its current colour theme.
// The theme itself (style sheets, pictures, painting) derives from this in the widget layer.
class CThemeBase
{
public:
    virtual ~CThemeBase() = default;
    virtual int currentTheme() const = 0;
    virtual void setCurrentTheme(int index) = 0;
};
