// What a list shows in place of its entries.
import type { ReactElement, ReactNode } from "react";
import { ActionIcon, type ActionIconName } from "./icons/ActionIcon";
import "./sections.css";

interface EmptyStateProps {
  icon: ActionIconName | ReactElement;
  title: string;
  description?: ReactNode;
  action?: ReactNode;
}

export function EmptyState({ icon, title, description, action }: EmptyStateProps) {
  return (
    <div className="collection-empty" role="status">
      <span className="collection-empty-icon">
        {typeof icon === "string" ? <ActionIcon name={icon} size={20} /> : icon}
      </span>
      <h3>{title}</h3>
      {description && <p>{description}</p>}
      {action && <div className="collection-empty-action">{action}</div>}
    </div>
  );
}
