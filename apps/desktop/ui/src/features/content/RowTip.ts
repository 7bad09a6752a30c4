import { createSharedTooltip } from "../../components/Tooltip";

// Every row's tooltips are one, shown at whichever trigger the pointer or the focus is on.
export const RowTip = createSharedTooltip();
