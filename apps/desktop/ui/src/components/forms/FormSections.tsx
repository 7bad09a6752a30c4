import type { ReactNode } from "react";
import "./forms.css";

interface FormSectionProps {
  id: string;
  /** Unique in the document, for the heading that names the section. */
  headingId: string;
  title: string;
  children: ReactNode;
}

/** One titled part of a long form; `useSectionTracking` finds it by its id. */
export function FormSection({ id, headingId, title, children }: FormSectionProps) {
  return (
    <section className="form-section" data-section={id} aria-labelledby={headingId}>
      <h2 id={headingId}>{title}</h2>
      {children}
    </section>
  );
}

interface SectionButtonsProps {
  sections: readonly { id: string; title: string }[];
  current: string;
  onShow(id: string): void;
}

/** A sidebar's buttons for the sections of a form, marking the one being read. */
export function SectionButtons({ sections, current, onShow }: SectionButtonsProps) {
  return sections.map(({ id, title }) => (
    <button
      key={id}
      type="button"
      className="section-button"
      aria-current={current === id ? "true" : undefined}
      onClick={() => onShow(id)}
    >
      {title}
    </button>
  ));
}
