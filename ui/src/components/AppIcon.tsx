// The application icon: a rounded tile with two rings around a disc, drawn
// on a 256-unit canvas and scaled to `size` pixels. icons/icon.svg is the
// same drawing for packaging.

import { useTranslation } from "react-i18next";

export interface AppIconProps {
  size?: number;
  className?: string;
}

const INK = "#f2f2f2";

export function AppIcon({ size = 40, className }: AppIconProps) {
  const { t } = useTranslation();
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 256 256"
      role="img"
      aria-label={t("appIconLabel")}
      className={className}
      xmlns="http://www.w3.org/2000/svg"
    >
      <defs>
        <linearGradient id="tessary-bg" x1="18" y1="18" x2="238" y2="238" gradientUnits="userSpaceOnUse">
          <stop offset="0" stopColor="#2a2d32" />
          <stop offset="1" stopColor="#111216" />
        </linearGradient>
      </defs>
      <rect x="18" y="18" width="220" height="220" rx="54" ry="54" fill="url(#tessary-bg)" stroke={INK} strokeWidth="7" />
      <circle cx="128" cy="128" r="74" fill="none" stroke={INK} strokeWidth="10" />
      <circle cx="128" cy="128" r="56" fill="none" stroke={INK} strokeWidth="7" opacity="0.9" />
      <circle cx="128" cy="128" r="34" fill={INK} />
    </svg>
  );
}
