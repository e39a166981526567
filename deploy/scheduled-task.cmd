@echo off
rem A weekly scan as SYSTEM, its log and result on a share named after the
rem computer (the computer account needs write access to the share).
rem Run once, as an administrator, on each PC (or push it with your tools).
schtasks /create /f /tn "Kestrine weekly scan" /ru SYSTEM /sc weekly /d SUN /st 03:00 ^
  /tr "\"%ProgramFiles%\Kestrine\kestrine.exe\" /scan /update /log \\fileserver\kestrine\%COMPUTERNAME%.txt /json \\fileserver\kestrine\%COMPUTERNAME%.json"
