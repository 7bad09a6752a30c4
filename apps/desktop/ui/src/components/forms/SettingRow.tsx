import type { ReactNode } from "react";
import "./forms.css";

interface SettingRowProps {
  title: string;
  description?: ReactNode;
  htmlFor?: string;
  children?: ReactNode;
}

/** One line of a settings form: what it is on the left, its control on the right. */
export function SettingRow({ title, description, htmlFor, children }: SettingRowProps) {
  const Title = htmlFor ? "label" : "span";
  return (
    <div className="setting-row">
      <div className="setting-copy">
        <Title className="setting-title" htmlFor={htmlFor}>
          {title}
        </Title>
        {description && <p>{description}</p>}
      </div>
      {children}
    </div>
  );
}
