import { useState } from "react";
import { chooseTheme } from "../../app/theme";
import { Button } from "../../components/Button";
import { classNames } from "../../components/classNames";
import "./appearance.css";

const THEMES = { velmor: "Project Velmor", midnight: "Midnight" };

export function AppearancePage() {
  const [current, setCurrent] = useState(document.documentElement.dataset.theme);

  function choose(theme: string) {
    chooseTheme(theme);
    setCurrent(theme);
  }

  return (
    <div className="panel page">
      <header className="page-heading">
        <h1>Appearance</h1>
      </header>
      <h2>Theme</h2>
      <div className="appearance-options">
        {Object.entries(THEMES).map(([theme, name]) => (
          <Button
            key={theme}
            className={classNames("appearance-option", theme === current && "selected")}
            aria-pressed={theme === current}
            onClick={() => choose(theme)}
          >
            <span className={`appearance-swatch ${theme}`} />
            {name}
            {theme === current && <small>Selected</small>}
          </Button>
        ))}
      </div>
    </div>
  );
}
