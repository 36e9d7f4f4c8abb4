import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import type { UsagePlace } from "@/lib/usages/types";
import { usePageSelector, useUsages } from "@/state/AppStateProvider";
import { selectedGroup } from "@/state/selectors";

/**
 * Under a variable's key: how many places of the project's code read it
 * ("Used in 3 places"), or "Not found in code"; nothing while the usage scan
 * of the project runs or when it failed. Choosing the count lists the places.
 */
export function UsageLink({ name }: { name: string }) {
  const { t } = useTranslation();
  const rootPath = usePageSelector((state) => selectedGroup(state)?.rootPath ?? null);
  const [keeper] = useUsages();
  const [open, setOpen] = useState(false);
  if (rootPath === null) return null;
  const usages = keeper.get(rootPath);
  if (usages.status !== "done") return null;
  const places = usages.places.get(name) ?? [];
  if (places.length === 0) return <span>{t("usagesNone")}</span>;
  return (
    <>
      <button type="button" className="underline-offset-2 hover:underline focus-visible:underline" onClick={() => setOpen(true)}>
        {t("usagesCount", { count: places.length })}
      </button>
      {open && <UsagePlaces name={name} rootPath={usages.rootPath} places={places} onClose={() => setOpen(false)} />}
    </>
  );
}

type UsagePlacesProps = {
  name: string;
  /** The project folder the places' paths are relative to. */
  rootPath: string;
  places: readonly UsagePlace[];
  onClose: () => void;
};

/** The places that read one variable: "path:line", the line's code, and a button that opens the file. */
function UsagePlaces({ name, rootPath, places, onClose }: UsagePlacesProps) {
  const { t } = useTranslation();
  const [keeper] = useUsages();
  const [failed, setFailed] = useState<string | null>(null);
  const openFile = (path: string) => {
    setFailed(null);
    keeper.open(`${rootPath}/${path}`).catch(() => setFailed(path));
  };
  return (
    <Dialog open onOpenChange={(next) => !next && onClose()}>
      <DialogContent closeLabel={t("close")} className="max-w-3xl">
        <DialogHeader>
          <DialogTitle>{t("usagesTitle", { key: name })}</DialogTitle>
          <DialogDescription>{t("usagesCount", { count: places.length })}</DialogDescription>
        </DialogHeader>
        <ul className="flex max-h-[60vh] flex-col gap-2 overflow-y-auto">
          {places.map((place) => (
            <li key={`${place.path}:${place.line}:${place.column}`} className="flex items-start gap-3">
              <div className="min-w-0 flex-1">
                <p className="break-all text-sm">{t("usagesPlace", { path: place.path, line: place.line })}</p>
                <code className="block truncate text-xs text-muted-foreground" title={place.text}>
                  {place.text}
                </code>
              </div>
              <Button
                variant="outline"
                size="sm"
                aria-label={t("usagesOpenLabel", { path: place.path, line: place.line })}
                onClick={() => openFile(place.path)}
              >
                {t("usagesOpen")}
              </Button>
            </li>
          ))}
        </ul>
        {failed !== null && (
          <p role="alert" className="text-sm text-destructive">
            {t("usagesOpenFailed", { path: failed })}
          </p>
        )}
      </DialogContent>
    </Dialog>
  );
}
