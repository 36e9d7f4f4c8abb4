import { useId } from "react";
import { cn } from "@/components/ui/cn";
import { Switch } from "@/components/ui/switch";

type LabelledSwitchProps = {
  label: string;
  checked: boolean;
  onCheckedChange: (on: boolean) => void;
  className?: string;
};

/** A switch named by the text beside it; clicking the text flips it too. */
export function LabelledSwitch({ label, checked, onCheckedChange, className }: LabelledSwitchProps) {
  const id = useId();
  return (
    <div className={cn("flex items-center gap-2", className)}>
      <label htmlFor={id} className="cursor-pointer text-sm">
        {label}
      </label>
      <Switch id={id} checked={checked} onCheckedChange={onCheckedChange} />
    </div>
  );
}
